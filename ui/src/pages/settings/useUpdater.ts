import { useCallback, useEffect, useRef, useState } from "react";
import { toCommandError, updaterBridge, type UpdateInfo, type UpdateProgress } from "@/core";
import { useInstallStore } from "./installStore";
import { isUpdateInfo } from "./updateBridge";
import {
  channelArgument,
  channelFromVersion,
  isChannel,
  readStoredChannel,
  storeChannel,
  type InstallStage,
  type UpdateChannel,
} from "./updaterRules";

export interface Updater {
  channel: UpdateChannel;
  setChannel: (channel: UpdateChannel) => void;
  info: UpdateInfo | null;
  /** A check or an install is running. */
  busy: boolean;
  /** A check is running. */
  checking: boolean;
  /** The detail of the last failed check. */
  error: string | null;
  /** The download of the running or last install (app-wide). */
  progress: UpdateProgress | null;
  installStage: InstallStage | null;
  /** The detail of the last failed install. */
  installError: string | null;
  check: (channel?: UpdateChannel) => Promise<void>;
  install: (channel?: UpdateChannel) => Promise<void>;
}

function pageStorage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

/**
 * The update panel's state over check_update and install_update. Inside the
 * desktop shell it checks once on entry; outside it stays idle. The install
 * itself, with its progress, lives in the app-wide install store.
 */
export function useUpdater(): Updater {
  const [storedOnEntry] = useState(() => readStoredChannel(pageStorage()));
  const [channel, setChannelState] = useState<UpdateChannel>(storedOnEntry ?? "stable");
  const [info, setInfo] = useState<UpdateInfo | null>(null);
  const [checking, setChecking] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const progress = useInstallStore((state) => state.progress);
  const installStage = useInstallStore((state) => state.stage);
  const installError = useInstallStore((state) => state.error);
  const startInstall = useInstallStore((state) => state.install);
  const explicit = useRef(storedOnEntry != null);
  const channelRef = useRef(channel);
  const automaticCheckDone = useRef(false);
  // Bumped by every channel choice: an answer to a check sent before it is
  // about the old channel and is dropped.
  const choice = useRef(0);
  const running = useRef(0);

  const showChannel = useCallback((next: UpdateChannel) => {
    channelRef.current = next;
    setChannelState(next);
  }, []);

  const check = useCallback(
    async (requested?: UpdateChannel) => {
      const bridge = updaterBridge();
      if (!bridge) return;
      running.current += 1;
      setChecking(true);
      setError(null);
      const argument = channelArgument(requested, channelRef.current, explicit.current);
      const sentWith = choice.current;
      try {
        const result = await bridge.invoke("check_update", argument ? { channel: argument } : {});
        if (sentWith === choice.current && isUpdateInfo(result)) {
          setInfo(result);
          // The channel the native side used is shown, but not stored.
          if (isChannel(result.channel)) showChannel(result.channel);
        }
      } catch (reason) {
        if (sentWith === choice.current) setError(toCommandError(reason).detail);
      } finally {
        running.current -= 1;
        setChecking(running.current > 0);
      }
    },
    [showChannel],
  );

  const install = useCallback(
    (requested?: UpdateChannel) => startInstall(channelArgument(requested, channelRef.current, explicit.current)),
    [startInstall],
  );

  const setChannel = useCallback(
    (next: UpdateChannel) => {
      storeChannel(pageStorage(), next);
      explicit.current = true;
      choice.current += 1;
      showChannel(next);
      setInfo(null);
      setError(null);
    },
    [showChannel],
  );

  useEffect(() => {
    const bridge = updaterBridge();
    if (!bridge) return;
    let cancelled = false;
    void (async () => {
      if (!explicit.current && typeof bridge.version === "function") {
        try {
          const version = await bridge.version();
          if (!cancelled && !explicit.current && typeof version === "string") showChannel(channelFromVersion(version));
        } catch {
          // The channel stays at its default.
        }
      }
      if (cancelled || automaticCheckDone.current) return;
      automaticCheckDone.current = true;
      await check();
    })();
    return () => {
      cancelled = true;
    };
  }, [check, showChannel]);

  const busy = checking || installStage === "running";
  return { channel, setChannel, info, busy, checking, error, progress, installStage, installError, check, install };
}
