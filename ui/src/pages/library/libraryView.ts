// Filtering, sorting and grid arithmetic of the poster wall. Pure functions so
// that the rules can be checked without rendering anything.
import { shownName } from "@/features/gameDialog";
import { isPinyinQuery, pinyinKey, pinyinMatches, type PinyinKey } from "./pinyin";

/** "playtime" and "name" are sorted here; the others by sortByExtraKey (organise.ts). */
export type WallSort = "playtime" | "name" | "lastPlayed" | "size" | "install";

/** The fields of a library entry that the wall filters and sorts on. */
export interface WallGame {
  appid: number;
  name: string | null;
  nameZh: string | null;
  playtimeMinutes: number | null;
  installed: boolean | null;
  appType: string | null;
}

export interface WallFilter {
  search: string;
  installedOnly: boolean;
  gamesOnly: boolean;
}

/**
 * What the search compares, worked out once per game: the lower-cased name,
 * appid and Chinese name in one text, and the pinyin texts of the Chinese name
 * (every full spelling and every initials spelling) in another, each piece
 * closed by a separator no query holds, so one search covers them all. The
 * Chinese name is searched whether or not the cards show it.
 */
export interface SearchEntry {
  plain: string;
  spelled: string;
  /** Only for names with too many readings to spell out (see PinyinKey). */
  key: PinyinKey | null;
}

const SEPARATOR = "\u0001";

// Entries live as long as the library record they describe: a new library
// list brings new records and the old entries go with the old records.
const entries = new WeakMap<WallGame, SearchEntry>();

function makeEntry(game: WallGame): SearchEntry {
  const nameZh = game.nameZh ?? "";
  const key = nameZh === "" ? null : pinyinKey(nameZh);
  return {
    plain: [game.name ?? "", String(game.appid), nameZh].join(SEPARATOR).toLowerCase(),
    spelled: key === null ? "" : [...key.full, ...key.initials].join(SEPARATOR),
    key: key !== null && (key.fullParts !== null || key.initialParts !== null) ? key : null,
  };
}

/** The search texts of one game, made on first use. */
export function searchEntry(game: WallGame): SearchEntry {
  let entry = entries.get(game);
  if (entry === undefined) {
    entry = makeEntry(game);
    entries.set(game, entry);
  }
  return entry;
}

/**
 * Makes the search texts of every game ahead of the first keystroke, a slice
 * at a time so that the page stays responsive; returns a function that stops.
 */
export function prepareSearch(games: readonly WallGame[], slice = 2000): () => void {
  let next = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const step = () => {
    const end = Math.min(games.length, next + slice);
    for (; next < end; next++) searchEntry(games[next]);
    timer = next < games.length ? setTimeout(step, 0) : null;
  };
  timer = setTimeout(step, 0);
  return () => {
    if (timer !== null) clearTimeout(timer);
  };
}

export type Density = "comfortable" | "compact";

/** Card, cover and gap sizes of one poster density, in pixels. */
export interface WallLayout {
  cardWidth: number;
  coverHeight: number;
  gap: number;
  /** Cover plus the two text lines plus one gap: the virtualizer's first guess. */
  estimatedRowHeight: number;
}

const TEXT_BLOCK_HEIGHT = 64;

function layoutOf(cardWidth: number, coverHeight: number, gap: number): WallLayout {
  return { cardWidth, coverHeight, gap, estimatedRowHeight: coverHeight + TEXT_BLOCK_HEIGHT + gap };
}

export const COMFORTABLE_LAYOUT = layoutOf(150, 225, 16);
// The compact density keeps the 2:3 poster ratio with smaller cards and gaps,
// so that more games fit into one screen.
export const COMPACT_LAYOUT = layoutOf(120, 180, 12);

export function wallLayout(density: Density): WallLayout {
  return density === "compact" ? COMPACT_LAYOUT : COMFORTABLE_LAYOUT;
}

// What counts as a game is the core's rule, shared with the Overview.
export { isGameType } from "@/core";
import { isGameType } from "@/core";

/** The games the filter lets through, in their given order (sort first, then filter). */
export function filterGames<G extends WallGame>(games: readonly G[], filter: WallFilter): G[] {
  const query = filter.search.trim().toLowerCase();
  const pinyinQuery = query.replace(/\s+/g, "");
  const byPinyin = isPinyinQuery(pinyinQuery);
  return games.filter((game) => {
    if (filter.installedOnly && game.installed !== true) return false;
    if (filter.gamesOnly && !isGameType(game.appType)) return false;
    if (query === "") return true;
    const entry = searchEntry(game);
    if (entry.plain.includes(query)) return true;
    if (!byPinyin) return false;
    return entry.spelled.includes(pinyinQuery) || (entry.key !== null && pinyinMatches(entry.key, pinyinQuery));
  });
}

const collator = new Intl.Collator();
// Chinese names sort by their pinyin whatever the system's language is.
const chineseCollator = new Intl.Collator("zh-CN");

/**
 * Returns a sorted copy. Array.prototype.sort is stable, so games that compare
 * equal keep the order in which the library command delivered them.
 */
export function sortGames<G extends WallGame>(games: readonly G[], sort: WallSort, chineseNames = false): G[] {
  const copy = games.slice();
  if (sort === "name" && chineseNames) {
    copy.sort((a, b) => chineseCollator.compare(shownName(a, true) ?? "", shownName(b, true) ?? ""));
    return copy;
  }
  if (sort === "name") {
    copy.sort((a, b) => collator.compare(a.name ?? "", b.name ?? ""));
    return copy;
  }
  copy.sort((a, b) => {
    const pa = a.playtimeMinutes;
    const pb = b.playtimeMinutes;
    if (pa != null && pb != null) return pb - pa;
    if (pa != null) return -1;
    if (pb != null) return 1;
    return a.appid - b.appid;
  });
  return copy;
}

/** Columns that fit into the inner width of the scroll container. */
export function columnsFor(innerWidth: number, layout: WallLayout = COMFORTABLE_LAYOUT): number {
  return Math.max(1, Math.floor((innerWidth + layout.gap) / (layout.cardWidth + layout.gap)));
}

// Cards and menus name a game the way its dialog does.
export { fallbackLabel, shownName } from "@/features/gameDialog";
