// How the other stores' records become the cards a player sees, and the one
// rule of what is "also on Steam". The Platforms page, its counts and the
// Overview's platform block all read these, so their numbers agree.
import type { PlatformGame } from "@/api/types";

export type SteamMatchKind = "exact" | "likely";

/** How an entry matched its Steam game; servers without `steamMatch` only knew exact matches. */
export function steamMatchOf(entry: Pick<PlatformGame, "steamMatch" | "steamOwned">): SteamMatchKind | null {
  if (entry.steamMatch === "exact" || entry.steamMatch === "likely") return entry.steamMatch;
  if (entry.steamMatch === null) return null;
  return entry.steamOwned != null ? "exact" : null;
}

/** "Steam 也有": the same game for certain, and in the Steam library. */
export function isOnSteam(entry: Pick<PlatformGame, "steamMatch" | "steamOwned">): boolean {
  return entry.steamOwned === true && steamMatchOf(entry) === "exact";
}

// Edition words as they end a title once lower-cased; the native matching
// drops the same ones.
const EDITION_WORDS = [
  "game of the year edition",
  "game of the year",
  "director's cut",
  "directors cut",
  "collector's edition",
  "digital deluxe edition",
  "deluxe edition",
  "ultimate edition",
  "definitive edition",
  "complete edition",
  "standard edition",
  "gold edition",
  "premium edition",
  "enhanced edition",
  "anniversary edition",
  "special edition",
  "goty edition",
  "goty",
  "edition",
  "deluxe",
  "remastered",
  "xbox series x|s",
  "xbox series x",
  "xbox one",
  "windows",
  "pc",
  "数字豪华版",
  "导演剪辑版",
  "年度版",
  "豪华版",
  "完全版",
  "终极版",
  "典藏版",
  "黄金版",
  "完整版",
  "重制版",
  "决定版",
  "标准版",
];

/**
 * A title without its edition, for telling editions of one game apart from
 * other games: lower case, full-width letters and digits as ASCII, trailing
 * edition words (after a dash, a colon, a bracket or plain) and punctuation
 * dropped. "Control Ultimate Edition - Xbox Series X|S" and "Control" both
 * give "control".
 */
export function editionFreeTitle(title: string): string {
  let text = (title ?? "")
    .normalize("NFKC")
    .toLowerCase()
    .replace(/[®™©]/g, "")
    .trim();
  for (;;) {
    const before = text;
    text = text.replace(/[\s\-–—:：|()（）[\]【】]+$/u, "");
    for (const word of EDITION_WORDS) {
      if (text.endsWith(word) && text.length > word.length) {
        text = text.slice(0, text.length - word.length);
        break;
      }
    }
    if (text === before) break;
  }
  return text.replace(/[^\p{L}\p{N}]+/gu, "");
}

/** One card: the records of one store that are one game, the first of them shown. */
export interface PlatformCard {
  entry: PlatformGame;
  /** Every record of the card (editions and bundles of one game), the shown one first. */
  editions: PlatformGame[];
}

/**
 * The cards of a list of records: records of one store whose titles are
 * equal once edition words are removed are one card, in the order of their
 * first record. Every count of platform games counts these.
 */
export function platformCards(entries: readonly PlatformGame[]): PlatformCard[] {
  const cards: PlatformCard[] = [];
  const byKey = new Map<string, PlatformCard>();
  for (const entry of entries) {
    const title = editionFreeTitle(entry.title);
    const key = title === "" ? `key:${entry.mediaKey}` : `${entry.source}\u0001${title}`;
    const card = byKey.get(key);
    if (card) {
      card.editions.push(entry);
      // A card shows its record that is on Steam, else its first.
      if (!isOnSteam(card.entry) && isOnSteam(entry)) card.entry = entry;
      continue;
    }
    const fresh = { entry, editions: [entry] };
    byKey.set(key, fresh);
    cards.push(fresh);
  }
  return cards;
}

/**
 * Whether the launchers hide a card's game: every record whose launcher
 * keeps the mark (Lutris, GOG GALAXY) is hidden there, as the native side
 * merges one game's records (one launcher showing it keeps it in view).
 */
export function isLauncherHidden(card: { editions: readonly Pick<PlatformGame, "hidden">[] }): boolean {
  const known = card.editions.filter((entry) => entry.hidden != null);
  return known.length > 0 && known.every((entry) => entry.hidden === true);
}

/**
 * The cards every count of platform games counts: platformCards without
 * those the launchers hide, as hidden games are left out of the wall's
 * counts. The Platforms page shows the hidden ones only on request.
 */
export function shownPlatformCards(entries: readonly PlatformGame[]): PlatformCard[] {
  return platformCards(entries).filter((card) => !isLauncherHidden(card));
}
