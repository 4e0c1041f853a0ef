import { useSyncExternalStore } from "react";
import { create } from "zustand";
import { useUiStore } from "./store";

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
function useNarrowWindow(): boolean {
  return useSyncExternalStore(subscribe, () => mediaQuery()?.matches === true, () => false);
}

// Whether the user opened the sidebar while the window is narrow. Not
// stored: a narrow window starts with its icons only every time, and the
// stored setting stays what the user chose for a wide window.
const useExpandedWhileNarrow = create<{ expanded: boolean }>(() => ({ expanded: false }));

/** Whether the sidebar shows its icons only: the setting, or a narrow window the user has not opened it in. */
export function useSidebarCollapsed(): boolean {
  const narrow = useNarrowWindow();
  const stored = useUiStore((state) => state.sidebarCollapsed);
  const expanded = useExpandedWhileNarrow((state) => state.expanded);
  return narrow ? !expanded : stored;
}

/** "折叠" / "展开": in a narrow window it opens or closes the sidebar for now, else it changes the setting. */
export function useToggleSidebar(): () => void {
  const narrow = useNarrowWindow();
  const toggleStored = useUiStore((state) => state.toggleSidebar);
  return () => {
    if (narrow) useExpandedWhileNarrow.setState((state) => ({ expanded: !state.expanded }));
    else toggleStored();
  };
}

/** Back to a narrow window's own start (tests). */
export function resetNarrowSidebar(): void {
  useExpandedWhileNarrow.setState({ expanded: false });
}
