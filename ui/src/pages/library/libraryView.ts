// Filtering, sorting and grid arithmetic of the poster wall. Pure functions so
// that the rules can be checked without rendering anything.

export type WallSort = "playtime" | "name";

/** The fields of a library entry that the wall filters and sorts on. */
export interface WallGame {
  appid: number;
  name: string | null;
  playtimeMinutes: number | null;
  installed: boolean | null;
  appType: string | null;
}

export interface WallFilter {
  search: string;
  installedOnly: boolean;
  gamesOnly: boolean;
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
  return games.filter((game) => {
    if (filter.installedOnly && game.installed !== true) return false;
    if (filter.gamesOnly && !isGameType(game.appType)) return false;
    if (query === "") return true;
    return (game.name ?? "").toLowerCase().includes(query) || String(game.appid).includes(query);
  });
}

const collator = new Intl.Collator();

/**
 * Returns a sorted copy. Array.prototype.sort is stable, so games that compare
 * equal keep the order in which the library command delivered them.
 */
export function sortGames<G extends WallGame>(games: readonly G[], sort: WallSort): G[] {
  const copy = games.slice();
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
export { fallbackLabel } from "@/features/gameDialog";
