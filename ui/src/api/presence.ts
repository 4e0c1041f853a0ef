// The page's presence in the browser mode (`zenfold browser`, and `zenfold`
// on a system without the window).
//
// There the local server lives only while a page is open. The page's
// presence is one streaming request, GET /v1/presence, held for as long as
// it lives: a held connection, not a timer, because browsers slow the timers
// of hidden tabs down. The same request (or the first beat, below) tells the
// page that it runs in the browser mode (answered 200; `zenfold serve` and
// the development server refuse it), so only then does the page offer
// "退出", which ends the server at once (POST /v1/quit). When the stream ends and the server can no longer be
// reached, the mode has ended (this or another page quit): the page says so.
//
// A browser gives each host only six connections, shared by all its tabs: a
// request held by every tab would leave none for the pages' own requests
// from the sixth tab on. Where the browser has shared workers, one worker
// per browser holds the request for all the pages of the origin and tells
// them its state (presenceWorker.ts); the browser ends the worker, and so
// the request, when the last of them closes. Where it has none, each page
// beats every 20 s instead of holding a request (presenceBeat.ts), and a
// failed beat after the server went away says that the mode has ended.
import { useSyncExternalStore } from "react";

import { BEAT_INTERVAL_MS, beatPresence } from "./presenceBeat";
import {
  bearer,
  type PresenceState,
  type PresenceWorkerHold,
  type PresenceWorkerState,
} from "./presenceHold";

export { holdPresence } from "./presenceHold";
export type { PresenceState } from "./presenceHold";

const QUIT_PATH = "/v1/quit";

export interface PagePresence {
  state(): PresenceState;
  subscribe(listener: () => void): () => void;
  /** Ends the browser mode for every page; never rejects. */
  quit(): Promise<void>;
  /** Lets go of the held request (or stops beating) without ending anything; for tests. */
  stop(): void;
}

export interface PresenceOptions {
  baseUrl: string;
  token: () => Promise<string | undefined>;
  /** Between two beats, where the browser has no shared workers. */
  beatMs?: number;
}

export function startPagePresence({ baseUrl, token, beatMs = BEAT_INTERVAL_MS }: PresenceOptions): PagePresence {
  let state: PresenceState = "checking";
  const listeners = new Set<() => void>();
  const controller = new AbortController();
  let leaving = false;

  function set(next: PresenceState) {
    if (state === next || state === "ended") return;
    state = next;
    for (const listener of listeners) listener();
  }

  let worker: SharedWorker | null = null;
  if (typeof SharedWorker !== "undefined") {
    try {
      worker = new SharedWorker(new URL("./presenceWorker.ts", import.meta.url), {
        type: "module",
        name: "zf-presence",
      });
    } catch {
      worker = null;
    }
  }
  if (worker) {
    const port = worker.port;
    port.onmessage = (event: MessageEvent<PresenceWorkerState>) => {
      if (!leaving) set(event.data.state);
    };
    port.start();
    void token().then((value) => port.postMessage({ baseUrl, token: value } satisfies PresenceWorkerHold));
  } else {
    void beatPresence({
      baseUrl,
      token,
      intervalMs: beatMs,
      signal: controller.signal,
      holding: () => !leaving,
      report: set,
    });
  }

  return {
    state: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async quit() {
      leaving = true;
      try {
        await fetch(`${baseUrl}${QUIT_PATH}`, {
          method: "POST",
          headers: { "Content-Type": "application/json", ...bearer(await token()) },
          body: "{}",
          cache: "no-store",
        });
      } catch {
        // Gone already: the mode is over either way.
      }
      controller.abort();
      set("ended");
    },
    stop() {
      leaving = true;
      controller.abort();
      worker?.port.close();
    },
  };
}

let current: PagePresence | null = null;

/** The page's presence, when the transport started one. */
export function pagePresence(): PagePresence | null {
  return current;
}

/** Installs the page's presence (the HTTP transport does, once); null removes it. */
export function setPagePresence(presence: PagePresence | null): void {
  current = presence;
}

const noPresence = () => () => {};

/** The presence's state for a component; "unavailable" without one. */
export function usePresenceState(): PresenceState {
  const presence = current;
  return useSyncExternalStore(
    presence ? presence.subscribe : noPresence,
    () => presence?.state() ?? "unavailable",
  );
}
