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
  pinyin?: ReadonlyMap<WallGame, PinyinKey>;
}

/** The pinyin of every Chinese name of a library, made once per library. */
export function pinyinIndex<G extends WallGame>(games: readonly G[]): Map<WallGame, PinyinKey> {
  const index = new Map<WallGame, PinyinKey>();
  for (const game of games) {
    if (game.nameZh != null && game.nameZh !== "") index.set(game, pinyinKey(game.nameZh));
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
  const chinese = filter.chineseNames === true;
  const pinyinQuery = query.replace(/\s+/g, "");
  const pinyin = chinese && isPinyinQuery(pinyinQuery) ? filter.pinyin : undefined;
  return games.filter((game) => {
    if (filter.installedOnly && game.installed !== true) return false;
    if (filter.gamesOnly && !isGameType(game.appType)) return false;
    if (query === "") return true;
    if ((game.name ?? "").toLowerCase().includes(query) || String(game.appid).includes(query)) return true;
    if (!chinese || game.nameZh == null) return false;
    if (game.nameZh.toLowerCase().includes(query)) return true;
    const key = pinyin?.get(game);
    return key !== undefined && pinyinMatches(key, pinyinQuery);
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
