// The page's presence in the browser mode (`zenfold browser`, and `zenfold`
// on a system without the window).
//
// There the local server lives only while a page is open. Each page holds one
// streaming request, GET /v1/presence, for as long as it lives: a held
// connection, not a timer, because browsers slow the timers of hidden tabs
// down. The same request tells the page that it runs in the browser mode
// (answered 200; `zenfold serve` and the development server answer 404), so
// only then does the page offer "退出", which ends the server at once
// (POST /v1/quit). When the stream ends and the server can no longer be
// reached, the mode has ended (this or another page quit): the page says so.
import { useSyncExternalStore } from "react";

export const PRESENCE_PATH = "/v1/presence";
export const QUIT_PATH = "/v1/quit";

/**
 * "checking" until the first answer; "browser" while this page holds its
 * presence; "unavailable" when the server has no browser mode (or refused
 * the page); "ended" once the browser mode is over.
 */
export type PresenceState = "checking" | "browser" | "unavailable" | "ended";

export interface PagePresence {
  state(): PresenceState;
  subscribe(listener: () => void): () => void;
  /** Ends the browser mode for every page; never rejects. */
  quit(): Promise<void>;
  /** Lets go of the held request without ending anything; for tests. */
  stop(): void;
}

export interface PresenceOptions {
  baseUrl: string;
  token: () => Promise<string | undefined>;
  /** How long to wait before holding the request again after it broke off. */
  retryMs?: number;
}

function bearer(token: string | undefined): Record<string, string> {
  return token ? { Authorization: `Bearer ${token}` } : {};
}

/** Reads a response body to its end; resolves when it ends or breaks off. */
async function drain(response: Response): Promise<void> {
  const reader = response.body?.getReader();
  if (!reader) {
    await response.text();
    return;
  }
  for (;;) {
    const { done } = await reader.read();
    if (done) return;
  }
}

export function startPagePresence({ baseUrl, token, retryMs = 1000 }: PresenceOptions): PagePresence {
  let state: PresenceState = "checking";
  const listeners = new Set<() => void>();
  const controller = new AbortController();
  let leaving = false;

  function set(next: PresenceState) {
    if (state === next || state === "ended") return;
    state = next;
    for (const listener of listeners) listener();
  }

  // Holds the request until it ends; true when the server took the page,
  // false when it refused it or could not be reached.
  async function holdOnce(): Promise<boolean> {
    let response: Response;
    try {
      response = await fetch(`${baseUrl}${PRESENCE_PATH}`, {
        headers: bearer(await token()),
        cache: "no-store",
        signal: controller.signal,
      });
    } catch {
      return false;
    }
    if (response.status !== 200) {
      await response.body?.cancel().catch(() => undefined);
      return false;
    }
    set("browser");
    try {
      await drain(response);
    } catch {
      // Broke off: the server went away, or this page let go.
    }
    return true;
  }

  async function hold() {
    if (!(await holdOnce())) {
      if (!leaving) set("unavailable");
      return;
    }
    // The stream broke off. A server still there takes the page back; one
    // that has gone means the mode is over.
    while (!leaving) {
      await new Promise((resolve) => setTimeout(resolve, retryMs));
      if (leaving) return;
      if (!(await holdOnce())) {
        if (!leaving) set("ended");
        return;
      }
    }
  }

  void hold();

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
