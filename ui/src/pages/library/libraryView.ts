// Filtering, sorting and the card sizes of the poster wall. Pure functions so
// that the rules can be checked without rendering anything; the grid's column
// arithmetic is the shared grid's (gridColumns).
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
 * Makes the search texts of every game ahead of the first keystroke, a few
 * milliseconds at a time so that the page stays responsive (a keystroke waits
 * for one slice at most); returns a function that stops.
 */
export function prepareSearch(games: readonly WallGame[], sliceMs = 4): () => void {
  let next = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const step = () => {
    const deadline = performance.now() + sliceMs;
    // The clock is read every 64 games: one entry takes a few microseconds.
    while (next < games.length) {
      searchEntry(games[next++]);
      if ((next & 63) === 0 && performance.now() >= deadline) break;
    }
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
export { isGameType } from "@/shared";
import { isGameType } from "@/shared";

/** A search as the filter compares it. */
interface Query {
  /** Trimmed and lower-cased: compared with the name, appid and Chinese name. */
  text: string;
  /** The same without blanks: compared with the pinyin ("ai er deng" is "aierdeng"). */
  pinyin: string;
  /** Whether the pinyin is compared at all (Latin letters, maybe with digits). */
  byPinyin: boolean;
}

function queryOf(search: string): Query {
  const text = search.trim().toLowerCase();
  const pinyin = text.replace(/\s+/g, "");
  return { text, pinyin, byPinyin: isPinyinQuery(pinyin) };
}

function matchesQuery(game: WallGame, query: Query): boolean {
  if (query.text === "") return true;
  const entry = searchEntry(game);
  if (entry.plain.includes(query.text)) return true;
  if (!query.byPinyin) return false;
  return entry.spelled.includes(query.pinyin) || (entry.key !== null && pinyinMatches(entry.key, query.pinyin));
}

function passesChecks(game: WallGame, filter: Pick<WallFilter, "installedOnly" | "gamesOnly">): boolean {
  if (filter.installedOnly && game.installed !== true) return false;
  if (filter.gamesOnly && !isGameType(game.appType)) return false;
  return true;
}

/** The games the filter lets through, in their given order (sort first, then filter). */
export function filterGames<G extends WallGame>(games: readonly G[], filter: WallFilter): G[] {
  const query = queryOf(filter.search);
  return games.filter((game) => passesChecks(game, filter) && matchesQuery(game, query));
}

/**
 * Whether every game that `next` finds is also found by `previous`, so that
 * `next` may search `previous`'s result instead of the whole list: each text
 * `next` compares holds the one `previous` compares, and `previous` compares
 * the pinyin whenever `next` does.
 */
function narrows(next: Query, previous: Query): boolean {
  if (previous.text === "") return true;
  return next.text.includes(previous.text) && next.pinyin.includes(previous.pinyin) && (previous.byPinyin || !next.byPinyin);
}

const REMEMBERED_SEARCHES = 12;

/**
 * The search over one sorted list with fixed check boxes, as typing uses it:
 * a search that adds to an earlier one looks only through that one's result,
 * and the last few results are kept, so taking a letter back costs nothing.
 * The results equal filterGames's.
 */
export function searchOver<G extends WallGame>(
  games: readonly G[],
  checks: Pick<WallFilter, "installedOnly" | "gamesOnly">,
): (search: string) => G[] {
  let checked: G[] | null = null;
  // Insertion order is the order of use: the first entry is dropped first.
  const results = new Map<string, { query: Query; games: G[] }>();
  return (search) => {
    const query = queryOf(search);
    const known = results.get(query.text);
    if (known !== undefined) {
      results.delete(query.text);
      results.set(query.text, known);
      return known.games;
    }
    checked ??= games.filter((game) => passesChecks(game, checks));
    let from = checked;
    for (const result of results.values()) {
      if (result.games.length < from.length && narrows(query, result.query)) from = result.games;
    }
    const found = query.text === "" ? checked : from.filter((game) => matchesQuery(game, query));
    results.set(query.text, { query, games: found });
    if (results.size > REMEMBERED_SEARCHES) results.delete(results.keys().next().value as string);
    return found;
  };
}

// Names sort by the collation of Chinese (pinyin order for Chinese names)
// whatever the display setting and the system's language are.
const nameCollator = new Intl.Collator("zh-CN");

/** A copy sorted by the name the cards show, games without any name first; ties keep their order. */
export function sortByShownName<G extends { name: string | null; nameZh: string | null }>(
  games: readonly G[],
  chineseNames = false,
): G[] {
  // Each game's key is worked out once, not at every comparison.
  const keyed = games.map((game, index) => ({ game, index, key: shownName(game, chineseNames) ?? "" }));
  keyed.sort((a, b) => nameCollator.compare(a.key, b.key) || a.index - b.index);
  return keyed.map((entry) => entry.game);
}

/**
 * Returns a sorted copy. Array.prototype.sort is stable, so games that compare
 * equal keep the order in which the library command delivered them. "name"
 * sorts by the name the cards show (shownName), so a game known only by its
 * Chinese name sorts by that; games without any name come first.
 */
export function sortGames<G extends WallGame>(games: readonly G[], sort: WallSort, chineseNames = false): G[] {
  if (sort === "name") return sortByShownName(games, chineseNames);
  const copy = games.slice();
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

// Cards and menus name a game the way its dialog does.
export { fallbackLabel, shownName } from "@/features/gameDialog";
