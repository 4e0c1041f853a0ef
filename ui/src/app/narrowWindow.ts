import { useSyncExternalStore } from "react";

/** Below this width (px) the sidebar shows its icons only, whatever the setting. */
const NARROW_WINDOW_MAX = 959;
const QUERY = `(max-width: ${NARROW_WINDOW_MAX}px)`;

function mediaQuery(): MediaQueryList | null {
  if (typeof window === "undefined" || typeof window.matchMedia !== "function") return null;
  return window.matchMedia(QUERY);
}

function subscribe(onChange: () => void): () => void {
  const query = mediaQuery();
  if (!query || typeof query.addEventListener !== "function") return () => {};
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}

/** True while the window is narrower than 960 px. */
export function useNarrowWindow(): boolean {
  return useSyncExternalStore(subscribe, () => mediaQuery()?.matches === true, () => false);
}
