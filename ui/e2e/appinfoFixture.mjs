// Writes Steam's app-information cache (appcache/appinfo.vdf) in the layout
// with a string table (version 29) for the end-to-end machines: per app one
// binary KeyValues tree whose keys are indices into the table at the end.
// Values are written as the client writes them: numbers as 32-bit integers,
// texts as strings, objects as sections.

const MAGIC_V29 = 0x07564429;
const SECTION = 0;
const STRING = 1;
const INT32 = 2;
const END = 8;

function u32(value) {
  const buffer = Buffer.alloc(4);
  buffer.writeUInt32LE(value >>> 0);
  return buffer;
}

function u64(value) {
  const buffer = Buffer.alloc(8);
  buffer.writeBigUInt64LE(BigInt(value));
  return buffer;
}

/** The binary tree of `object`, keys through `keyIndex`. */
function tree(object, keyIndex, parts) {
  for (const [key, value] of Object.entries(object)) {
    if (typeof value === "number") {
      parts.push(Buffer.from([INT32]), u32(keyIndex(key)));
      const number = Buffer.alloc(4);
      number.writeInt32LE(value);
      parts.push(number);
    } else if (typeof value === "string") {
      parts.push(Buffer.from([STRING]), u32(keyIndex(key)), Buffer.from(value + "\0", "utf8"));
    } else {
      parts.push(Buffer.from([SECTION]), u32(keyIndex(key)));
      tree(value, keyIndex, parts);
      parts.push(Buffer.from([END]));
    }
  }
}

/** The file for `apps`: [{ appid, common: {...} }, ...]. */
export function writeAppInfo(apps) {
  const strings = [];
  const index = new Map();
  const keyIndex = (key) => {
    let at = index.get(key);
    if (at === undefined) {
      at = strings.length;
      strings.push(key);
      index.set(key, at);
    }
    return at;
  };
  const records = [];
  for (const app of apps) {
    const parts = [];
    tree({ appinfo: { appid: app.appid, common: app.common } }, keyIndex, parts);
    parts.push(Buffer.from([END]));
    const data = Buffer.concat(parts);
    records.push(
      u32(app.appid),
      u32(60 + data.length),
      u32(2), // info state
      u32(1_700_000_000), // last updated
      u64(0), // access token
      Buffer.alloc(20, 0x11), // text checksum
      u32(12345), // change number
      Buffer.alloc(20, 0x22), // binary checksum
      data,
    );
  }
  const body = Buffer.concat([...records, u32(0)]);
  const header = Buffer.concat([u32(MAGIC_V29), u32(1), u64(16 + body.length)]);
  const table = Buffer.concat([u32(strings.length), ...strings.map((key) => Buffer.from(key + "\0", "utf8"))]);
  return Buffer.concat([header, body, table]);
}

const GENRES = [1, 2, 3, 23, 25, 28];
const FEATURES = [2, 22, 28, 1, 9, 29];

/**
 * What the app-information cache says of the n-th generated game: genres,
 * features, a developer and a publisher, a release date, reviews, a Steam
 * Deck state and Simplified Chinese for two games of three, all varying with n.
 */
export function generatedCommon(n, name) {
  const common = {
    name,
    type: "game",
    genres: { 0: GENRES[n % GENRES.length], 1: GENRES[(n + 2) % GENRES.length] },
    category: { [`category_${FEATURES[n % FEATURES.length]}`]: 1, [`category_${FEATURES[(n + 1) % FEATURES.length]}`]: 1 },
    associations: {
      0: { type: "developer", name: `Studio ${n % 50}` },
      1: { type: "publisher", name: `Publisher ${n % 20}` },
    },
    steam_release_date: Date.UTC(2005 + (n % 20), n % 12, 1 + (n % 28)) / 1000,
    review_score: 7,
    review_percentage: 40 + (n % 60),
    steam_deck_compatibility: { category: n % 4 },
  };
  if (n % 3 !== 0) {
    common.supported_languages = {
      schinese: n % 3 === 1 ? { supported: "true", subtitles: "true" } : { supported: "false", full_audio: "true" },
      english: { supported: "true" },
    };
  } else {
    common.supported_languages = { english: { supported: "true" } };
  }
  return common;
}
