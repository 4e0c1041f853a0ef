// Lays out a Steam root and an assets folder for the end-to-end runs: the
// checked-in client files under fixtures/steam, plus what has to name the
// folder it lives in (the library-folder list) and any number of generated
// games for the long poster wall.
import { copyFileSync, cpSync, mkdirSync, readdirSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { generatedCommon, writeAppInfo } from "./appinfoFixture.mjs";
import { gradientPng } from "./pictureFixture.mjs";

const FIXTURE_DIR = fileURLToPath(new URL("./fixtures/steam", import.meta.url));

/** Appids the generated games use: far above any real fixture appid. */
export const GENERATED_APPID_BASE = 5_000_000;

function manifest(appid, name, sizeOnDisk) {
  return `"AppState"\n{\n\t"appid"\t\t"${appid}"\n\t"name"\t\t"${name}"\n\t"StateFlags"\t\t"4"\n\t"installdir"\t\t"${name}"\n\t"SizeOnDisk"\t\t"${sizeOnDisk}"\n}\n`;
}

/** The account of the fixture's login file, whose screenshots the machine holds. */
const ACCOUNT_ID = "1514243495";
/** The game with screenshots, and what its index says of them. */
export const SCREENSHOT_APPID = 322170;
export const SCREENSHOTS = [
  { name: "20240501120000_1", creation: 1714564800, caption: "第一关通关", from: [40, 90, 200], to: [240, 180, 60] },
  { name: "20240502083000_1", creation: 1714638600, caption: "", from: [20, 160, 120], to: [250, 250, 250] },
  { name: "20240610211500_1", creation: 1718054100, caption: "三星收集", from: [180, 40, 90], to: [30, 30, 60] },
];

/**
 * Steam's screenshot index and its files for one game of the account
 * (userdata/<account>/760): full pictures and thumbnails.
 */
function writeScreenshots(root) {
  const remote = join(root, "userdata", ACCOUNT_ID, "760", "remote", String(SCREENSHOT_APPID), "screenshots");
  mkdirSync(join(remote, "thumbnails"), { recursive: true });
  const entries = SCREENSHOTS.map((shot, index) => {
    writeFileSync(join(remote, `${shot.name}.jpg`), gradientPng(640, 360, shot.from, shot.to));
    writeFileSync(join(remote, "thumbnails", `${shot.name}.jpg`), gradientPng(200, 112, shot.from, shot.to));
    const fields = {
      type: "1",
      filename: `${SCREENSHOT_APPID}/screenshots/${shot.name}.jpg`,
      thumbnail: `${SCREENSHOT_APPID}/screenshots/thumbnails/${shot.name}.jpg`,
      vrfilename: "",
      imported: "0",
      width: "640",
      height: "360",
      gameid: String(SCREENSHOT_APPID),
      creation: String(shot.creation),
      caption: shot.caption,
      Permissions: "2",
      hscreenshot: String(18446744073709551615n - BigInt(index)),
    };
    const body = Object.entries(fields).map(([key, value]) => `\t\t\t"${key}"\t\t"${value}"`).join("\n");
    return `\t\t"${index}"\n\t\t{\n${body}\n\t\t}`;
  });
  const index = `"Screenshots"\n{\n\t"${SCREENSHOT_APPID}"\n\t{\n${entries.join("\n")}\n\t}\n\t"shortcutnames"\n\t{\n\t}\n}\n`;
  writeFileSync(join(root, "userdata", ACCOUNT_ID, "760", "screenshots.vdf"), index);
}

/** A game the user added to Steam from outside the store: its id has the high bit set. */
export const SHORTCUT = { appid: 3_000_000_001, name: "Retro Emulator", lastPlayed: 1_718_054_100, tag: "模拟器" };

/** Text-keyed binary KeyValues, as shortcuts.vdf holds them: objects are sections, numbers 32-bit integers. */
function binaryKeyValues(object) {
  const parts = [];
  for (const [key, value] of Object.entries(object)) {
    if (typeof value === "number") {
      const number = Buffer.alloc(4);
      number.writeUInt32LE(value >>> 0);
      parts.push(Buffer.from([2]), Buffer.from(`${key}\0`, "utf8"), number);
    } else if (typeof value === "string") {
      parts.push(Buffer.from([1]), Buffer.from(`${key}\0${value}\0`, "utf8"));
    } else {
      parts.push(Buffer.from([0]), Buffer.from(`${key}\0`, "utf8"), binaryKeyValues(value));
    }
  }
  parts.push(Buffer.from([8]));
  return Buffer.concat(parts);
}

/** The account's non-Steam games (config/shortcuts.vdf) with the poster the user chose (config/grid). */
function writeShortcuts(root) {
  const config = join(root, "userdata", ACCOUNT_ID, "config");
  const entry = {
    appid: SHORTCUT.appid,
    AppName: SHORTCUT.name,
    Exe: '"/opt/retro/emulator"',
    StartDir: '"/opt/retro/"',
    IsHidden: 0,
    LastPlayTime: SHORTCUT.lastPlayed,
    tags: { 0: SHORTCUT.tag },
  };
  writeFileSync(join(config, "shortcuts.vdf"), binaryKeyValues({ shortcuts: { 0: entry } }));
  mkdirSync(join(config, "grid"), { recursive: true });
  writeFileSync(join(config, "grid", `${SHORTCUT.appid}p.png`), gradientPng(300, 450, [90, 40, 160], [240, 120, 40]));
}

/**
 * Copies the fixture into `root`, adds `generatedGames` manifests named
 * "Generated Game N" with their facts in the app-information cache, and
 * writes the library-folder list that points at it.
 */
export function createSteamRoot(root, { generatedGames = 0, coverPictures = [] } = {}) {
  cpSync(FIXTURE_DIR, root, { recursive: true });
  writeScreenshots(root);
  writeShortcuts(root);
  const steamapps = join(root, "steamapps");
  // With `coverPictures`, every generated game gets a cover in the client's
  // cache: links to a few shared pictures, as the cover index follows links
  // that stay inside the cache.
  const cache = join(root, "appcache", "librarycache");
  const shared = coverPictures.map((picture, index) => {
    mkdirSync(join(cache, "shared"), { recursive: true });
    const name = `picture-${index}.jpg`;
    copyFileSync(picture, join(cache, "shared", name));
    return join("shared", name);
  });
  const apps = [];
  for (let i = 0; i < generatedGames; i++) {
    const appid = GENERATED_APPID_BASE + i;
    writeFileSync(join(steamapps, `appmanifest_${appid}.acf`), manifest(appid, `Generated Game ${i}`, 1_048_576 * (i % 900 + 1)));
    if (shared.length > 0) symlinkSync(shared[i % shared.length], join(cache, `${appid}_library_600x900.jpg`));
    apps.push({ appid, common: generatedCommon(i, `Generated Game ${i}`) });
  }
  if (apps.length > 0) {
    mkdirSync(join(root, "appcache"), { recursive: true });
    writeFileSync(join(root, "appcache", "appinfo.vdf"), writeAppInfo(apps));
  }
  const appids = readdirSync(steamapps)
    .map((file) => /^appmanifest_(\d+)\.acf$/.exec(file)?.[1])
    .filter(Boolean);
  const listed = appids.map((appid) => `\t\t\t"${appid}"\t\t"1000"`).join("\n");
  const folders = `"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"${root.replaceAll("\\", "/")}"\n\t\t"apps"\n\t\t{\n${listed}\n\t\t}\n\t}\n}\n`;
  writeFileSync(join(root, "config", "libraryfolders.vdf"), folders);
  return root;
}

/**
 * An assets folder whose Xbox catalogue lists `count` entries. A few titles
 * equal games of the fixture library so that the Steam match shows.
 */
export function createAssetsDir(dir, { count = 100 } = {}) {
  mkdirSync(dir, { recursive: true });
  const matched = ["Oxygen Not Included", "Graveyard Keeper", "7 Days to Die"];
  const items = Array.from({ length: count }, (_, i) => ({
    id: `9N${String(i).padStart(6, "0")}`,
    t: i < matched.length ? matched[i] : `Catalogue Title ${i}`,
    e: "",
    cv: "",
    cvl: "",
  }));
  writeFileSync(join(dir, "xbox-index.json"), JSON.stringify({ items }));
  return dir;
}
