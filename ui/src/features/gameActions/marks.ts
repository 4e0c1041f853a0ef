// The user's own marks on library games: favourites ("收藏") and hidden games
// ("隐藏"). They are the user's settings, not data of the library, so they
// live in local storage under their own key and survive reloads; a game that
// leaves the library keeps its marks for when it comes back.
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { safeLocalStorage } from "@/app";

/** The local-storage key of the marks record. */
export const MARKS_STORAGE_KEY = "zf-library-marks";

export interface LibraryMarks {
  /** Appids marked as favourites, in the order they were marked. */
  favourites: number[];
  /** Appids hidden from the wall, its counts and the random pick. */
  hidden: number[];
}

export interface MarksStore extends LibraryMarks {
  toggleFavourite(appid: number): void;
  toggleHidden(appid: number): void;
}


function appidList(value: unknown): number[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<number>();
  for (const item of value) {
    if (typeof item === "number" && Number.isInteger(item) && item > 0 && item <= 0xffffffff) seen.add(item);
  }
  return [...seen];
}

/** Keeps only whole positive appids of a stored record; anything else counts as no marks. */
export function mergeStoredMarks(stored: unknown, current: MarksStore): MarksStore {
  if (stored === null || typeof stored !== "object") return current;
  const record = stored as Record<string, unknown>;
  return { ...current, favourites: appidList(record.favourites), hidden: appidList(record.hidden) };
}

function toggled(list: readonly number[], appid: number): number[] {
  return list.includes(appid) ? list.filter((id) => id !== appid) : [...list, appid];
}

export const useMarksStore = create<MarksStore>()(
  persist(
    (set) => ({
      favourites: [],
      hidden: [],
      toggleFavourite: (appid) => set((state) => ({ favourites: toggled(state.favourites, appid) })),
      toggleHidden: (appid) => set((state) => ({ hidden: toggled(state.hidden, appid) })),
    }),
    {
      name: MARKS_STORAGE_KEY,
      version: 0,
      storage: createJSONStorage(() => safeLocalStorage),
      partialize: (state) => ({ favourites: state.favourites, hidden: state.hidden }),
      merge: mergeStoredMarks,
    },
  ),
);

