import { useCallback, useEffect, useRef, useState } from "react";
import { getBridge, toCommandError, type UpdateInfo, type UpdateProgress, type ZfBridge } from "@/core";
import {
  channelArgument,
  channelFromVersion,
  isChannel,
  readStoredChannel,
  storeChannel,
  type UpdateChannel,
} from "./updaterRules";

export const UPDATE_PROGRESS_EVENT = "zf-update-progress";

export interface Updater {
  channel: UpdateChannel;
  setChannel: (channel: UpdateChannel) => void;
  info: UpdateInfo | null;
  busy: boolean;
  error: string | null;
  progress: UpdateProgress | null;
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

// The window hands each event over as {event, payload}; the payload alone is
// accepted too, and the subscription may come back directly or as a promise.
function subscribe(bridge: ZfBridge, name: string, onPayload: (payload: unknown) => void): () => void {
  if (typeof bridge.listen !== "function") return () => {};
  let stop: (() => void) | null = null;
  let ended = false;
  const handler = (message: unknown) => {
    if (ended) return;
    const wrapped = message !== null && typeof message === "object" && "payload" in message && "event" in message;
    onPayload(wrapped ? (message as { payload: unknown }).payload : message);
  };
  try {
    const answer = bridge.listen(name, handler as never) as unknown;
    if (typeof answer === "function") {
      stop = answer as () => void;
    } else if (answer instanceof Promise) {
      void answer.then(
        (unlisten: unknown) => {
          if (typeof unlisten !== "function") return;
          if (ended) (unlisten as () => void)();
          else stop = unlisten as () => void;
        },
        () => {},
      );
    }
  } catch {
    // Without events the bar still shows the start and the end of an install.
  }
  return () => {
    ended = true;
    stop?.();
  };
}

function isUpdateInfo(value: unknown): value is UpdateInfo {
  return value !== null && typeof value === "object" && "currentVersion" in value;
}

/**
 * The update panel's state over check_update and install_update. Inside the
 * desktop shell it follows the progress events and checks once on entry;
 * outside it stays idle.
 */
export function useUpdater(): Updater {
  const [storedOnEntry] = useState(() => readStoredChannel(pageStorage()));
  const [channel, setChannelState] = useState<UpdateChannel>(storedOnEntry ?? "stable");
  const [info, setInfo] = useState<UpdateInfo | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [progress, setProgress] = useState<UpdateProgress | null>(null);
  const explicit = useRef(storedOnEntry != null);
  const channelRef = useRef(channel);
  const automaticCheckDone = useRef(false);

  const showChannel = useCallback((next: UpdateChannel) => {
    channelRef.current = next;
    setChannelState(next);
  }, []);

  const check = useCallback(
    async (requested?: UpdateChannel) => {
      const bridge = getBridge();
      if (!bridge) return;
      setBusy(true);
      setError(null);
      const argument = channelArgument(requested, channelRef.current, explicit.current);
      try {
        const result = await bridge.invoke("check_update", argument ? { channel: argument } : {});
        if (isUpdateInfo(result)) {
          setInfo(result);
          // The channel the native side used is shown, but not stored.
          if (isChannel(result.channel)) showChannel(result.channel);
        }
      } catch (reason) {
        setError(toCommandError(reason).detail);
      } finally {
        setBusy(false);
      }
    },
    [showChannel],
  );

  const install = useCallback(async (requested?: UpdateChannel) => {
    const bridge = getBridge();
    if (!bridge) return;
    setBusy(true);
    setError(null);
    setProgress({ downloaded: 0, total: null, percent: null, done: false });
    const argument = channelArgument(requested, channelRef.current, explicit.current);
    try {
      const result = await bridge.invoke("install_update", argument ? { channel: argument } : {});
      if (isUpdateInfo(result)) setInfo(result);
    } catch (reason) {
      setError(toCommandError(reason).detail);
    } finally {
      setBusy(false);
    }
  }, []);

  const setChannel = useCallback(
    (next: UpdateChannel) => {
      storeChannel(pageStorage(), next);
      explicit.current = true;
      showChannel(next);
      setInfo(null);
      setError(null);
    },
    [showChannel],
  );

  useEffect(() => {
    const bridge = getBridge();
    if (!bridge) return;
    let cancelled = false;
    const unsubscribe = subscribe(bridge, UPDATE_PROGRESS_EVENT, (payload) => {
      if (payload !== null && typeof payload === "object") setProgress(payload as UpdateProgress);
    });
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
      unsubscribe();
    };
  }, [check, showChannel]);

  return { channel, setChannel, info, busy, error, progress, check, install };
}
