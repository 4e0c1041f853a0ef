// What the user does with the wall beyond searching: favourites and hidden
// games, a collection as a view, more sort keys, a random pick and whether a
// game can be started here. Pure functions, checked without rendering.
import type { SteamCollection } from "@/api";
import { sortByShownName } from "./libraryView";

/** The fields these rules read; every library game has them. */
export interface OrganisedGame {
  appid: number;
  name: string | null;
  nameZh: string | null;
  playtimeMinutes: number | null;
  lastPlayedAt: string | null;
  installed: boolean | null;
  sizeOnDisk: number | null;
  /** The client's own install state, when the library tells it. */
  installState?: string | null;
}

export interface MarkFilter {
  favourites: ReadonlySet<number>;
  hidden: ReadonlySet<number>;
  /** "只看收藏". */
  favouritesOnly: boolean;
  /** "显示隐藏": hidden games stay on the wall. */
  showHidden: boolean;
  /** The appids of the collection the wall is limited to, or null. */
  collection: ReadonlySet<number> | null;
}

/**
 * The games the wall may show at all, before the search and the check boxes:
 * hidden games leave unless "显示隐藏" is on, and the collection and
 * "只看收藏" narrow the rest. Counts and the random pick see only these.
 */
export function applyMarks<G extends OrganisedGame>(games: readonly G[], filter: MarkFilter): G[] {
  return games.filter((game) => {
    if (!filter.showHidden && filter.hidden.has(game.appid)) return false;
    if (filter.favouritesOnly && !filter.favourites.has(game.appid)) return false;
    if (filter.collection !== null && !filter.collection.has(game.appid)) return false;
    return true;
  });
}

/** How far along an install is, for the sort: installed first, not installed last. */
const INSTALL_RANK: Record<string, number> = {
  installed: 0,
  updateRequired: 1,
  downloading: 2,
  paused: 3,
  queued: 4,
};

export function installRank(game: OrganisedGame): number {
  const state = game.installState;
  if (typeof state === "string" && state in INSTALL_RANK) return INSTALL_RANK[state];
  return game.installed === true ? 0 : 5;
}

/** Larger values first; games without a value after all others, in the order they came. */
function descendingKnownFirst(a: number | null, b: number | null): number {
  if (a !== null && b !== null) return b - a;
  if (a !== null) return -1;
  if (b !== null) return 1;
  return 0;
}

function timeOf(text: string | null): number | null {
  if (text === null) return null;
  const time = Date.parse(text);
  return Number.isNaN(time) ? null : time;
}

/** The sort keys beyond the wall's own ("playtime", "name"). */
export type ExtraSort = "lastPlayed" | "size" | "install";

/**
 * A sorted copy by last played (latest first), size on disk (largest first)
 * or install state (installed first, each state's games by the name the
 * cards show, as the "name" sort orders them). The sort is stable, so other
 * ties keep the library's order.
 */
export function sortByExtraKey<G extends OrganisedGame>(games: readonly G[], sort: ExtraSort, chineseNames = false): G[] {
  if (sort === "install") {
    return sortByShownName(games, chineseNames).sort((a, b) => installRank(a) - installRank(b));
  }
  const copy = games.slice();
  if (sort === "lastPlayed") copy.sort((a, b) => descendingKnownFirst(timeOf(a.lastPlayedAt), timeOf(b.lastPlayedAt)));
  if (sort === "size") copy.sort((a, b) => descendingKnownFirst(a.sizeOnDisk, b.sizeOnDisk));
  return copy;
}

/** The games "随机一款" may pick: those of `shown` that are not hidden. */
export function randomCandidates<G extends { appid: number }>(shown: readonly G[], hidden: readonly number[]): readonly G[] {
  if (hidden.length === 0) return shown;
  const set = new Set(hidden);
  return shown.filter((game) => !set.has(game.appid));
}

/** Whether "随机一款" has anything to pick; stops at the first game that is not hidden. */
export function hasRandomCandidate(shown: readonly { appid: number }[], hidden: readonly number[]): boolean {
  if (hidden.length === 0) return shown.length > 0;
  const set = new Set(hidden);
  return shown.some((game) => !set.has(game.appid));
}

/** One game of `games` chosen evenly by `random` (a number in [0, 1)), or null for none. */
export function pickRandom<G>(games: readonly G[], random: () => number = Math.random): G | null {
  if (games.length === 0) return null;
  const index = Math.min(games.length - 1, Math.floor(random() * games.length));
  return games[index];
}

/** The collection of `id` in a list, or null. */
export function findCollection(collections: readonly SteamCollection[] | undefined, id: string): SteamCollection | null {
  return collections?.find((collection) => collection.id === id) ?? null;
}
