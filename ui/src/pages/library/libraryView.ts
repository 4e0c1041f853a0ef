// Filtering, sorting and grid arithmetic of the poster wall. Pure functions so
// that the rules can be checked without rendering anything.
import { shownName } from "@/features/gameDialog";
import { isPinyinQuery, pinyinKey, pinyinMatches, type PinyinKey } from "./pinyin";

export type WallSort = "playtime" | "name";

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
  /**
   * The "中文名" setting: the search also finds the Chinese name, by its
   * characters or by its pinyin (through `pinyin`, made by pinyinIndex).
   */
  chineseNames?: boolean;
  pinyin?: ReadonlyMap<WallGame, SearchEntry>;
}

/**
 * What the search with Chinese names on compares, worked out once per game:
 * the lower-cased name, appid and Chinese name in one text, and the pinyin
 * texts (every full spelling and every initials spelling) in another, each
 * piece closed by a separator no query holds, so one search covers them all.
 */
export interface SearchEntry {
  plain: string;
  spelled: string;
  /** Only for names with too many readings to spell out (see PinyinKey). */
  key: PinyinKey | null;
}

const SEPARATOR = "\u0001";

/**
 * The search texts of every game of a library, made once per library, so
 * that a keystroke only compares strings.
 */
export function pinyinIndex<G extends WallGame>(games: readonly G[]): Map<WallGame, SearchEntry> {
  const index = new Map<WallGame, SearchEntry>();
  for (const game of games) {
    const nameZh = game.nameZh ?? "";
    const key = nameZh === "" ? null : pinyinKey(nameZh);
    index.set(game, {
      plain: [game.name ?? "", String(game.appid), nameZh].join(SEPARATOR).toLowerCase(),
      spelled: key === null ? "" : [...key.full, ...key.initials].join(SEPARATOR),
      key: key !== null && (key.fullParts !== null || key.initialParts !== null) ? key : null,
    });
  }
  return index;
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

export function isGameType(appType: string | null | undefined): boolean {
  return appType == null || appType === "" || appType.toLowerCase() === "game";
}

export function filterGames<G extends WallGame>(games: readonly G[], filter: WallFilter): G[] {
  const query = filter.search.trim().toLowerCase();
  const index = filter.chineseNames === true ? filter.pinyin : undefined;
  const pinyinQuery = query.replace(/\s+/g, "");
  const byPinyin = isPinyinQuery(pinyinQuery);
  return games.filter((game) => {
    if (filter.installedOnly && game.installed !== true) return false;
    if (filter.gamesOnly && !isGameType(game.appType)) return false;
    if (query === "") return true;
    const entry = index?.get(game);
    if (entry === undefined) {
      // Chinese names off (or a game the index does not know): today's search.
      return (game.name ?? "").toLowerCase().includes(query) || String(game.appid).includes(query);
    }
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
