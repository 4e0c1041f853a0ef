// What the app-information cache says a game is (genres, features, makers,
// release date, reviews, Steam Deck, Simplified Chinese), read the same way
// by the wall's filters, its sorts and the game dialog. Servers that predate
// these keys leave them out; every reader here takes a missing key as "not
// known".
import type { ChineseSupport, DeckStatus, SteamGame } from "@/api/types";

type FactFields = Pick<
  SteamGame,
  "genres" | "features" | "developers" | "publishers" | "releaseDate" | "reviewPercent" | "deckStatus" | "chineseSupport"
>;

const NONE: readonly string[] = Object.freeze([]);

export const genresOf = (game: FactFields): readonly string[] => game.genres ?? NONE;
export const featuresOf = (game: FactFields): readonly string[] => game.features ?? NONE;

/** Developers first, then publishers not already named, as one list. */
export function makersOf(game: FactFields): readonly string[] {
  const developers = game.developers ?? NONE;
  const publishers = game.publishers ?? NONE;
  if (publishers.length === 0) return developers;
  if (developers.length === 0) return publishers;
  return [...developers, ...publishers.filter((name) => !developers.includes(name))];
}

/** Whether Simplified Chinese is offered at all: in the interface, the subtitles or the audio. */
export function hasChinese(game: FactFields): boolean {
  const support = game.chineseSupport;
  return support != null && (support.interface || support.subtitles || support.audio);
}

const CHINESE_PARTS: readonly (readonly [keyof ChineseSupport, string])[] = [
  ["interface", "界面"],
  ["subtitles", "字幕"],
  ["audio", "语音"],
];

/** "界面、字幕、语音", "不支持", or null when the game lists no languages. */
export function chineseSupportText(game: FactFields): string | null {
  const support = game.chineseSupport;
  if (support == null) return null;
  const parts = CHINESE_PARTS.filter(([key]) => support[key]).map(([, label]) => label);
  return parts.length === 0 ? "不支持" : parts.join("、");
}

export const DECK_LABELS: Record<DeckStatus, string> = {
  verified: "已验证",
  playable: "可游玩",
  unsupported: "不支持",
};

/** The Steam Deck state in words, or null when Steam has not rated the game. */
export function deckLabel(game: FactFields): string | null {
  const status = game.deckStatus;
  return status != null && status in DECK_LABELS ? DECK_LABELS[status] : null;
}

/** The release date as the native side sends it ("YYYY-MM-DD"), or null. */
export function releaseDateOf(game: FactFields): string | null {
  const date = game.releaseDate;
  return typeof date === "string" && /^\d{4}-\d{2}-\d{2}$/.test(date) ? date : null;
}

/** The release year, or null. */
export function releaseYearOf(game: FactFields): number | null {
  const date = releaseDateOf(game);
  return date === null ? null : Number(date.slice(0, 4));
}

/** "2020年3月5日" from "2020-03-05": the day as the store gives it, in no time zone. */
export function releaseDateText(game: FactFields): string | null {
  const date = releaseDateOf(game);
  if (date === null) return null;
  const [year, month, day] = date.split("-").map(Number);
  return `${year}年${month}月${day}日`;
}

export function reviewPercentOf(game: FactFields): number | null {
  const percent = game.reviewPercent;
  return typeof percent === "number" && Number.isFinite(percent) ? percent : null;
}

/** Whether the app-information cache told anything of the game beyond its name and type. */
export function hasFacts(game: FactFields): boolean {
  return (
    genresOf(game).length > 0 ||
    featuresOf(game).length > 0 ||
    makersOf(game).length > 0 ||
    releaseDateOf(game) !== null ||
    reviewPercentOf(game) !== null ||
    game.deckStatus != null ||
    game.chineseSupport != null
  );
}

/**
 * Owned, and neither installed nor ever played here: a game of the account's
 * licences that this machine has not seen. A game installed once and removed
 * again has its last play time or play time left behind.
 */
export function ownedNeverInstalled(
  game: Pick<SteamGame, "steamOwned" | "installed" | "lastPlayedAt" | "playtimeMinutes">,
): boolean {
  return game.steamOwned === true && game.installed !== true && game.lastPlayedAt == null && !((game.playtimeMinutes ?? 0) > 0);
}
