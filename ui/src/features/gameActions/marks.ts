// The user's own marks on library games: favourites ("收藏") and hidden games
// ("隐藏"). They live in the program's settings file (the `settings` and
// `update_settings` commands), so the window and the browser mode share them
// and clearing a browser loses nothing; a game that leaves the library keeps
// its marks for when it comes back. Marks an earlier version kept in local
// storage move to the file once.
import { create } from "zustand";
import type { CoreClient } from "@/api";
import { safeLocalStorage } from "@/app";

/** The local-storage key where earlier versions kept the marks; read once, then removed. */
export const MARKS_STORAGE_KEY = "zf-library-marks";

interface LibraryMarks {
  /** Appids marked as favourites, in the order they were marked. */
  favourites: number[];
  /** Appids hidden from the wall, its counts and the random pick. */
  hidden: number[];
}

export interface MarksStore extends LibraryMarks {
  /** Keys of the file that are not Steam games (a platform record's mediaKey), kept as they are. */
  otherFavourites: string[];
  otherHidden: string[];
  toggleFavourite(appid: number): void;
  toggleHidden(appid: number): void;
}

const STEAM_KEY = /^steam:([1-9][0-9]{0,9})$/;

/** A settings key for a Steam game. */
function steamMarkKey(appid: number): string {
  return `steam:${appid}`;
}

function isAppid(value: unknown): value is number {
  return typeof value === "number" && Number.isInteger(value) && value > 0 && value <= 0xffffffff;
}

function appidList(value: unknown): number[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<number>();
  for (const item of value) if (isAppid(item)) seen.add(item);
  return [...seen];
}

/** The file's keys split into Steam appids and the other keys. */
export function splitMarkKeys(keys: readonly string[]): { appids: number[]; others: string[] } {
  const appids: number[] = [];
  const others: string[] = [];
  for (const key of keys) {
    const steam = STEAM_KEY.exec(key);
    const appid = steam ? Number(steam[1]) : NaN;
    if (isAppid(appid)) {
      if (!appids.includes(appid)) appids.push(appid);
    } else if (!others.includes(key)) {
      others.push(key);
    }
  }
  return { appids, others };
}

/** Keeps only whole positive appids of an earlier version's stored record; anything else counts as no marks. */
export function mergeStoredMarks(stored: unknown, current: MarksStore): MarksStore {
  if (stored === null || typeof stored !== "object") return current;
  const record = stored as Record<string, unknown>;
  return { ...current, favourites: appidList(record.favourites), hidden: appidList(record.hidden) };
}

function toggled(list: readonly number[], appid: number): number[] {
  return list.includes(appid) ? list.filter((id) => id !== appid) : [...list, appid];
}

// The client the marks are written through, set once they have been read
// from the file; before that (and in page tests) a change stays in memory.
let writer: CoreClient | null = null;

function save(key: "favourites" | "hidden", appids: readonly number[], others: readonly string[]): void {
  if (!writer) return;
  void writer.update_settings({ [key]: [...appids.map(steamMarkKey), ...others] });
}

export const useMarksStore = create<MarksStore>()((set, get) => ({
  favourites: [],
  hidden: [],
  otherFavourites: [],
  otherHidden: [],
  toggleFavourite: (appid) => {
    const favourites = toggled(get().favourites, appid);
    set({ favourites });
    save("favourites", favourites, get().otherFavourites);
  },
  toggleHidden: (appid) => {
    const hidden = toggled(get().hidden, appid);
    set({ hidden });
    save("hidden", hidden, get().otherHidden);
  },
}));

function storedEarlierMarks(): LibraryMarks | null {
  const text = safeLocalStorage.getItem(MARKS_STORAGE_KEY);
  if (typeof text !== "string") return null;
  try {
    const parsed: unknown = JSON.parse(text);
    const state = parsed !== null && typeof parsed === "object" ? (parsed as { state?: unknown }).state : null;
    const merged = mergeStoredMarks(state, useMarksStore.getState());
    return { favourites: merged.favourites, hidden: merged.hidden };
  } catch {
    return { favourites: [], hidden: [] };
  }
}

/**
 * Reads the marks from the settings file and from then on writes every
 * change there. Marks an earlier version left in local storage are added to
 * the file's once and then removed from local storage. Changes made before
 * the file answered are kept on top of what it holds.
 */
export async function loadMarks(client: CoreClient): Promise<void> {
  const answer = await client.settings();
  if (!answer.ok) return;
  const favourites = splitMarkKeys(answer.data.favourites);
  const hidden = splitMarkKeys(answer.data.hidden);
  const earlier = storedEarlierMarks();
  const before = useMarksStore.getState();
  const union = (...lists: (readonly number[])[]) => [...new Set(lists.flat())];
  const next = {
    favourites: union(favourites.appids, earlier?.favourites ?? [], before.favourites),
    hidden: union(hidden.appids, earlier?.hidden ?? [], before.hidden),
    otherFavourites: favourites.others,
    otherHidden: hidden.others,
  };
  useMarksStore.setState(next);
  writer = client;
  const grew = next.favourites.length > favourites.appids.length || next.hidden.length > hidden.appids.length;
  if (grew) {
    const written = await client.update_settings({
      favourites: [...next.favourites.map(steamMarkKey), ...next.otherFavourites],
      hidden: [...next.hidden.map(steamMarkKey), ...next.otherHidden],
    });
    if (!written.ok) return;
  }
  if (earlier) safeLocalStorage.removeItem(MARKS_STORAGE_KEY);
}

/** Forgets the client and the marks; for tests. */
export function resetMarksForTesting(): void {
  writer = null;
  useMarksStore.setState({ favourites: [], hidden: [], otherFavourites: [], otherHidden: [] });
}
