// The update commands' side of the window host: progress events and the
// shape of an answer.
import type { UpdateInfo, WindowHost } from "@/api";

export const UPDATE_PROGRESS_EVENT = "zf-update-progress";

// The window hands each event over as {event, payload}; the payload alone is
// accepted too, and the subscription may come back directly or as a promise.
// The returned function ends the subscription; where the host's own
// unsubscribe reads the progress one last time, its promise resolves after
// those events were handed over.
export function subscribe(host: WindowHost, name: string, onPayload: (payload: unknown) => void): () => Promise<void> {
  if (typeof host.listen !== "function") return () => Promise.resolve();
  let stop: (() => unknown) | null = null;
  let ended = false;
  const handler = (message: unknown) => {
    if (ended) return;
    const wrapped = message !== null && typeof message === "object" && "payload" in message && "event" in message;
    onPayload(wrapped ? (message as { payload: unknown }).payload : message);
  };
  try {
    const answer = host.listen(name, handler as never) as unknown;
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
  let ending: Promise<void> | null = null;
  return () => {
    ending ??= Promise.resolve(stop?.()).then(
      () => {
        ended = true;
      },
      () => {
        ended = true;
      },
    );
    return ending;
  };
}

export function isUpdateInfo(value: unknown): value is UpdateInfo {
  return value !== null && typeof value === "object" && "currentVersion" in value;
}

