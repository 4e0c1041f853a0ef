// The running installation, kept in a store of the app rather than in the
// Settings page: leaving the page and coming back shows the install still
// running with its progress, and a second press cannot start another one.
import { create } from "zustand";
import { expectRestart, isDesktopShell, toCommandError, updaterBridge, type UpdateInfo } from "@/core";
import { UPDATE_PROGRESS_EVENT, isUpdateInfo, subscribe } from "./updateBridge";
import type { InstallStage, UpdateChannel, UpdateProgress } from "./updaterRules";

export interface InstallState {
  /** Nothing started yet in this page's life, else where the last install stands. */
  stage: InstallStage | null;
  progress: UpdateProgress | null;
  /** The answer of a successful install. */
  result: UpdateInfo | null;
  /** The detail of a failed install. */
  error: string | null;
  /** Starts install_update unless one runs; resolves when it has ended. */
  install(channel: UpdateChannel | undefined): Promise<void>;
}

const START: UpdateProgress = { downloaded: 0, total: null, percent: null, done: false };

export const useInstallStore = create<InstallState>()((set, get) => ({
  stage: null,
  progress: null,
  result: null,
  error: null,
  async install(channel) {
    const bridge = updaterBridge();
    if (!bridge || get().stage === "running") return;
    set({ stage: "running", progress: START, result: null, error: null });
    // The events matter only while this install runs, wherever the user is.
    const unsubscribe = subscribe(bridge, UPDATE_PROGRESS_EVENT, (payload) => {
      if (payload !== null && typeof payload === "object" && get().stage === "running") {
        set({ progress: payload as UpdateProgress });
      }
    });
    try {
      const answer = await bridge.invoke("install_update", channel ? { channel } : {});
      // The progress is read once more: the download's last events came just
      // before the answer.
      await unsubscribe();
      set({ stage: "installed", result: isUpdateInfo(answer) ? answer : null });
      // The browser mode's program now ends and its new version opens a page.
      if (!isDesktopShell()) expectRestart();
    } catch (reason) {
      await unsubscribe();
      set({ stage: "failed", error: toCommandError(reason).detail });
    }
  },
}));

/** Back to nothing started; for tests. */
export function resetInstallStoreForTesting(): void {
  useInstallStore.setState({ stage: null, progress: null, result: null, error: null });
}
