// The export files the Platforms page imports, remembered with the page's
// settings so that they are imported again on the next visit and after a
// restart, until other files are chosen or the list is cleared.

const IMPORT_PATHS_KEY = "zf-platform-imports";

/** The stored paths; anything but a JSON list of non-empty texts counts as none. */
export function readImportPaths(): string[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(IMPORT_PATHS_KEY) ?? "[]");
    if (!Array.isArray(parsed)) return [];
    return parsed.filter((path): path is string => typeof path === "string" && path !== "");
  } catch {
    return [];
  }
}

/** Stores the paths; an empty list removes the entry. */
export function storeImportPaths(paths: readonly string[]): void {
  try {
    if (paths.length === 0) localStorage.removeItem(IMPORT_PATHS_KEY);
    else localStorage.setItem(IMPORT_PATHS_KEY, JSON.stringify(paths));
  } catch {
    // Without storage the list lasts only while the page is shown.
  }
}
