// Holding the browser mode's presence request (presence.ts), shared by the
// page and the presence worker (presenceWorker.ts); no React here, so that
// the worker's script stays small.
const PRESENCE_PATH = "/v1/presence";

/**
 * "checking" until the first answer; "browser" while this page holds its
 * presence; "unavailable" when the server has no browser mode (or refused
 * the page); "ended" once the browser mode is over.
 */
export type PresenceState = "checking" | "browser" | "unavailable" | "ended";

export function bearer(token: string | undefined): Record<string, string> {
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

/** What holds the request and reports its state: the page, or the worker. */
export interface PresenceHold {
  baseUrl: string;
  token: () => Promise<string | undefined>;
  retryMs: number;
  signal: AbortSignal;
  /** Still wanted; false once the page let go or quit. */
  holding: () => boolean;
  report: (state: PresenceState) => void;
}

/**
 * Holds GET /v1/presence for as long as the server answers it: "browser"
 * once taken, "unavailable" when refused at first, "ended" when the server
 * went away after it had taken the request.
 */
export async function holdPresence(hold: PresenceHold): Promise<void> {
  const { baseUrl, token, retryMs, signal, holding, report } = hold;

  // Holds the request until it ends; true when the server took the page,
  // false when it refused it or could not be reached.
  async function holdOnce(): Promise<boolean> {
    let response: Response;
    try {
      response = await fetch(`${baseUrl}${PRESENCE_PATH}`, {
        headers: bearer(await token()),
        cache: "no-store",
        signal,
      });
    } catch {
      return false;
    }
    if (response.status !== 200) {
      await response.body?.cancel().catch(() => undefined);
      return false;
    }
    report("browser");
    try {
      await drain(response);
    } catch {
      // Broke off: the server went away, or this page let go.
    }
    return true;
  }

  if (!(await holdOnce())) {
    if (holding()) report("unavailable");
    return;
  }
  // The stream broke off. A server still there takes the page back; one
  // that has gone means the mode is over.
  while (holding()) {
    await new Promise((resolve) => setTimeout(resolve, retryMs));
    if (!holding()) return;
    if (!(await holdOnce())) {
      if (holding()) report("ended");
      return;
    }
  }
}

/** A message from the presence worker to its pages. */
export interface PresenceWorkerState {
  state: PresenceState;
}

/** A page's message to the presence worker: hold with this token. */
export interface PresenceWorkerHold {
  baseUrl: string;
  token: string | undefined;
}
