// The figures of the Overview's library blocks, computed from the library,
// the achievement overview and the platform entries. Pure functions.
import type { AchievementOverview, LauncherStorageFolder, PlatformGame, SteamGame, StorageFolder } from "@/api";
import { isOnSteam, percentOf, shownPlatformCards } from "@/shared";

/** A library game, or a stand-in with only the appid for a game the library does not list. */
export function gameFor(appid: number, byAppid: ReadonlyMap<number, SteamGame>): SteamGame {
  return (
    byAppid.get(appid) ?? {
      appid,
      name: null,
      nameZh: null,
      playtimeMinutes: null,
      lastPlayedAt: null,
      installed: null,
      coverUrl: null,
      steamOwned: null,
      appType: null,
      installDir: null,
      sizeOnDisk: null,
    }
  );
}

export function indexByAppid(games: readonly SteamGame[]): Map<number, SteamGame> {
  return new Map(games.map((game) => [game.appid, game]));
}

// Larger first; equal values in appid order so the lists never jump.
function byValueThenAppid<T extends { appid: number }>(value: (item: T) => number) {
  return (a: T, b: T) => value(b) - value(a) || a.appid - b.appid;
}

export const TOP_PLAYED = 15;

export interface PlayTime {
  totalMinutes: number;
  /** Games with play time above 0. */
  playedCount: number;
  /** Games without a play-time record (null). */
  unknownCount: number;
  top: SteamGame[];
}

export function playTime(games: readonly SteamGame[]): PlayTime {
  const played = games.filter((game) => (game.playtimeMinutes ?? 0) > 0);
  return {
    totalMinutes: played.reduce((sum, game) => sum + (game.playtimeMinutes ?? 0), 0),
    playedCount: played.length,
    unknownCount: games.filter((game) => game.playtimeMinutes === null).length,
    top: played.sort(byValueThenAppid((game) => game.playtimeMinutes ?? 0)).slice(0, TOP_PLAYED),
  };
}

export const ACTIVITY_MONTHS = 24;

export interface MonthActivity {
  /** "2026-11" */
  key: string;
  year: number;
  /** 1–12 */
  month: number;
  /** Games last played in this month, most recent first. */
  games: SteamGame[];
}

/**
 * Games by the month of their last play, in local time, for the month of
 * `now` and the 23 before it, oldest first. Games last played earlier or
 * later, or never, are not counted.
 */
export function monthlyActivity(games: readonly SteamGame[], now: Date): MonthActivity[] {
  const months: MonthActivity[] = [];
  const index = new Map<string, MonthActivity>();
  for (let back = ACTIVITY_MONTHS - 1; back >= 0; back--) {
    const date = new Date(now.getFullYear(), now.getMonth() - back, 1);
    const entry: MonthActivity = {
      key: monthKey(date.getFullYear(), date.getMonth() + 1),
      year: date.getFullYear(),
      month: date.getMonth() + 1,
      games: [],
    };
    months.push(entry);
    index.set(entry.key, entry);
  }
  const times = new Map<number, number>();
  for (const game of games) {
    if (game.lastPlayedAt === null) continue;
    const time = Date.parse(game.lastPlayedAt);
    if (Number.isNaN(time)) continue;
    const date = new Date(time);
    const entry = index.get(monthKey(date.getFullYear(), date.getMonth() + 1));
    if (!entry) continue;
    entry.games.push(game);
    times.set(game.appid, time);
  }
  for (const entry of months) entry.games.sort(byValueThenAppid((game) => times.get(game.appid) ?? 0));
  return months;
}

function monthKey(year: number, month: number): string {
  return `${year}-${String(month).padStart(2, "0")}`;
}

const CLOSEST_SHOWN = 10;
/** Games from this share of known achievements up count as close to completion. */
export const CLOSE_TO_DONE = 0.8;

interface NearlyDone {
  game: SteamGame;
  unlocked: number;
  /** unlocked + locked: the achievements whose state is known. */
  known: number;
  /** Whole percent, rounded down so that a game short of completion never shows 100. */
  percent: number;
  remaining: number;
}

export interface AchievementProgress {
  games: number;
  unlocked: number;
  locked: number;
  unknown: number;
  /** unlocked ÷ (unlocked + locked) in whole percent; null when no state is known. */
  percent: number | null;
  /** Games whose every achievement is unlocked. */
  completed: number;
  closest: NearlyDone[];
  unreadable: number;
}

export function achievementProgress(
  overview: AchievementOverview,
  byAppid: ReadonlyMap<number, SteamGame>,
): AchievementProgress {
  let unlocked = 0;
  let locked = 0;
  let unknown = 0;
  let completed = 0;
  const near: (NearlyDone & { appid: number; share: number })[] = [];
  for (const app of overview.apps) {
    unlocked += app.unlocked;
    locked += app.locked;
    unknown += app.unknown;
    if (app.total > 0 && app.unlocked === app.total) completed++;
    const known = app.unlocked + app.locked;
    const share = known > 0 ? app.unlocked / known : 0;
    if (app.locked > 0 && share >= CLOSE_TO_DONE) {
      near.push({
        appid: app.appid,
        share,
        game: gameFor(app.appid, byAppid),
        unlocked: app.unlocked,
        known,
        percent: percentOf(app.unlocked, known) ?? 0,
        remaining: app.locked,
      });
    }
  }
  near.sort((a, b) => b.share - a.share || a.remaining - b.remaining || a.appid - b.appid);
  const known = unlocked + locked;
  return {
    games: overview.apps.length,
    unlocked,
    locked,
    unknown,
    percent: percentOf(unlocked, known),
    completed,
    closest: near.slice(0, CLOSEST_SHOWN).map(({ game, unlocked, known, percent, remaining }) => ({
      game,
      unlocked,
      known,
      percent,
      remaining,
    })),
    unreadable: overview.unreadable,
  };
}

const LARGEST_SHOWN = 10;

export interface DiskUsage {
  installed: number;
  totalBytes: number;
  /** Installed games whose size is unknown or 0; not counted. */
  withoutSize: number;
  largest: SteamGame[];
}

export function diskUsage(games: readonly SteamGame[]): DiskUsage {
  const installed = games.filter((game) => game.installed === true);
  const sized = installed.filter((game) => (game.sizeOnDisk ?? 0) > 0);
  return {
    installed: installed.length,
    totalBytes: sized.reduce((sum, game) => sum + (game.sizeOnDisk ?? 0), 0),
    withoutSize: installed.length - sized.length,
    largest: sized.sort(byValueThenAppid((game) => game.sizeOnDisk ?? 0)).slice(0, LARGEST_SHOWN),
  };
}

/** A library folder's drive in whole-percent shares: its games, the rest used, and free; null when not measured. */
export function folderShares(folder: Pick<StorageFolder, "totalBytes" | "freeBytes" | "gamesBytes">): { games: number; other: number; free: number } | null {
  const { totalBytes, freeBytes } = folder;
  if (totalBytes === null || freeBytes === null || totalBytes <= 0) return null;
  const used = Math.max(0, Math.min(totalBytes, totalBytes - freeBytes));
  const gamesBytes = Math.max(0, Math.min(used, folder.gamesBytes ?? 0));
  const games = (gamesBytes * 100) / totalBytes;
  const other = ((used - gamesBytes) * 100) / totalBytes;
  return { games, other, free: 100 - games - other };
}

const LARGEST_PER_FOLDER = 3;

/** One of a launcher folder's games as its row names it. */
export interface FolderGame {
  mediaKey: string;
  title: string;
  sizeOnDisk: number;
}

/**
 * The largest games of a launcher folder by the size their platform entry
 * records, at most three, largest first (equal sizes in mediaKey order);
 * games without an entry or a size are left out.
 */
export function largestInFolder(folder: Pick<LauncherStorageFolder, "games">, byKey: ReadonlyMap<string, PlatformGame>): FolderGame[] {
  const sized: FolderGame[] = [];
  for (const mediaKey of folder.games) {
    const entry = byKey.get(mediaKey);
    if (!entry || !entry.sizeOnDisk) continue;
    const title = entry.title !== "" ? entry.title : (entry.steamMatchName ?? mediaKey);
    sized.push({ mediaKey, title, sizeOnDisk: entry.sizeOnDisk });
  }
  sized.sort((a, b) => b.sizeOnDisk - a.sizeOnDisk || (a.mediaKey < b.mediaKey ? -1 : a.mediaKey > b.mediaKey ? 1 : 0));
  return sized.slice(0, LARGEST_PER_FOLDER);
}

interface StoreOverlap {
  source: string;
  /** Cards (shownPlatformCards), as the Platforms page shows them. */
  entries: number;
  /** Steam games of the library these cards are for certain (isOnSteam), each once. */
  onSteam: number;
}

export interface PlatformOverlap {
  stores: StoreOverlap[];
  /** Catalogue games (Xbox, PlayStation Plus) already in the Steam library, one per appid. */
  ownedFromCatalogues: { source: string; title: string; game: SteamGame }[];
}

const CATALOGUES = new Set(["xbox", "psplus"]);

export function platformOverlap(entries: readonly PlatformGame[], byAppid: ReadonlyMap<number, SteamGame>): PlatformOverlap {
  const stores = new Map<string, StoreOverlap & { onSteamIds: Set<number> }>();
  const owned = new Map<number, { source: string; title: string; game: SteamGame }>();
  // Cards, as the Platforms page counts them; a Steam game counts once per
  // store however many of its editions the store lists.
  for (const { entry } of shownPlatformCards(entries)) {
    const store = stores.get(entry.source) ?? { source: entry.source, entries: 0, onSteam: 0, onSteamIds: new Set() };
    store.entries++;
    stores.set(entry.source, store);
    if (!isOnSteam(entry) || entry.steamAppId === null) continue;
    store.onSteamIds.add(entry.steamAppId);
    store.onSteam = store.onSteamIds.size;
    if (CATALOGUES.has(entry.source) && !owned.has(entry.steamAppId)) {
      const game = gameFor(entry.steamAppId, byAppid);
      owned.set(entry.steamAppId, { source: entry.source, title: entry.steamMatchName ?? entry.title, game });
    }
  }
  return {
    stores: Array.from(stores.values(), ({ source, entries: count, onSteam }) => ({ source, entries: count, onSteam })),
    ownedFromCatalogues: Array.from(owned.values()).sort((a, b) => a.game.appid - b.game.appid),
  };
}
