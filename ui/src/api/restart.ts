// In the browser mode an installed update ends this program: the new version
// starts on the same port and opens a page of its own. The old page learns
// that here, so that it says the program restarted instead of that it quit.
import { useSyncExternalStore } from "react";

let expected = false;
const listeners = new Set<() => void>();

/** Called once install_update has answered in the browser mode. */
export function expectRestart(): void {
  if (expected) return;
  expected = true;
  for (const listener of listeners) listener();
}

export function useRestartExpected(): boolean {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => expected,
  );
}
