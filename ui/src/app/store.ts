import { create } from "zustand";
import { createJSONStorage, persist, type StateStorage } from "zustand/middleware";
import { applyTheme, type Theme } from "@/app/theme/applyTheme";

export type Density = "comfortable" | "compact";

export interface UiSettings {
  theme: Theme;
  sidebarCollapsed: boolean;
  density: Density;
  /** The Library page shows and searches the Chinese names ("中文名"). */
  chineseNames: boolean;
}

export interface UiStore extends UiSettings {
  setTheme(theme: Theme): void;
  toggleSidebar(): void;
  setDensity(density: Density): void;
  setChineseNames(on: boolean): void;
}

/** The local-storage key of the UI settings record. */
export const UI_STORAGE_KEY = "zf-ui";

export const UI_DEFAULTS: UiSettings = {
  theme: "dark",
  sidebarCollapsed: false,
  density: "comfortable",
  // The names are on disk in Chinese for most games; English stays one switch away.
  chineseNames: true,
};

/**
 * The version of the "zf-ui" record. Version 1 turned "中文名" on by default:
 * a record of version 0 held the old default, so its value is dropped once
 * and the new default applies; a choice made since then is kept.
 */
export const UI_SETTINGS_VERSION = 1;

/** A stored record of an earlier version, brought to the current one. */
export function migrateStoredSettings(stored: unknown, version: number): unknown {
  if (stored === null || typeof stored !== "object") return stored;
  // A later version's record may mean other things: the defaults apply.
  if (version > UI_SETTINGS_VERSION) return {};
  if (version < 1) {
    const { chineseNames: _dropped, ...rest } = stored as Record<string, unknown>;
    return rest;
  }
  return stored;
}

const THEMES: readonly string[] = ["dark", "light", "system"];
const DENSITIES: readonly string[] = ["comfortable", "compact"];

// Local storage may be missing, refuse access or be full. Reading then gives
// nothing (the defaults stay) and a failed write is dropped, so the settings
// still work for the life of the page.
export const safeLocalStorage: StateStorage = {
  getItem(name) {
    try {
      return localStorage.getItem(name);
    } catch {
      return null;
    }
  },
  setItem(name, value) {
    try {
      localStorage.setItem(name, value);
    } catch {
      // Kept in memory only.
    }
  },
  removeItem(name) {
    try {
      localStorage.removeItem(name);
    } catch {
      // Nothing stored to remove.
    }
  },
};

/** Lays the usable stored fields over the current ones, one field at a time. */
export function mergeStoredSettings(stored: unknown, current: UiStore): UiStore {
  if (stored === null || typeof stored !== "object") return current;
  const record = stored as Record<string, unknown>;
  const merged = { ...current };
  if (typeof record.theme === "string" && THEMES.includes(record.theme)) merged.theme = record.theme as Theme;
  if (typeof record.sidebarCollapsed === "boolean") merged.sidebarCollapsed = record.sidebarCollapsed;
  if (typeof record.density === "string" && DENSITIES.includes(record.density)) {
    merged.density = record.density as Density;
  }
  if (typeof record.chineseNames === "boolean") merged.chineseNames = record.chineseNames;
  return merged;
}

/**
 * The page's UI settings. Created at load, it restores "zf-ui" synchronously
 * from local storage and writes the record again on every change; without
 * storage the settings last as long as the page.
 */
export const useUiStore = create<UiStore>()(
  persist(
    (set) => ({
      ...UI_DEFAULTS,
      setTheme: (theme) => {
        applyTheme(theme);
        set({ theme });
      },
      toggleSidebar: () => set((state) => ({ sidebarCollapsed: !state.sidebarCollapsed })),
      setDensity: (density) => set({ density }),
      setChineseNames: (chineseNames) => set({ chineseNames }),
    }),
    {
      name: UI_STORAGE_KEY,
      version: UI_SETTINGS_VERSION,
      migrate: (stored, version) => migrateStoredSettings(stored, version) as UiStore,
      storage: createJSONStorage(() => safeLocalStorage),
      partialize: (state) => ({
        theme: state.theme,
        sidebarCollapsed: state.sidebarCollapsed,
        density: state.density,
        chineseNames: state.chineseNames,
      }),
      merge: mergeStoredSettings,
      onRehydrateStorage: () => (state, error) => {
        if (state && !error) applyTheme(state.theme);
      },
    },
  ),
);
