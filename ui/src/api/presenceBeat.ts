// The page's presence where the browser has no shared workers (presence.ts):
// a request held by every tab would take one of the browser's six
// connections per host for the tab's whole life, so each page beats instead,
// a short POST /v1/presence/beat every 20 s, answered at once. The server
// counts a page as present for five minutes after its last beat, since
// browsers slow the timers of hidden tabs down.
import { bearer, type PresenceHold } from "./presenceHold";

const BEAT_PATH = "/v1/presence/beat";
export const BEAT_INTERVAL_MS = 20_000;

/** The held request's settings, with the time between beats in place of its retry delay. */
export interface PresenceBeat extends Omit<PresenceHold, "retryMs"> {
  intervalMs: number;
}

/**
 * Beats for as long as the server answers: "browser" after the first answer,
 * "unavailable" when the first beat is refused (`zenfold serve`, the
 * development server) or not answered, "ended" when a later beat fails
 * because the server went away.
 */
export async function beatPresence(beat: PresenceBeat): Promise<void> {
  const { baseUrl, token, intervalMs, signal, holding, report } = beat;

  async function beatOnce(): Promise<boolean> {
    try {
      const response = await fetch(`${baseUrl}${BEAT_PATH}`, {
        method: "POST",
        headers: bearer(await token()),
        cache: "no-store",
        signal,
      });
      await response.body?.cancel().catch(() => undefined);
      return response.status === 200;
    } catch {
      return false;
    }
  }

  if (!(await beatOnce())) {
    if (holding()) report("unavailable");
    return;
  }
  report("browser");
  while (holding()) {
    await new Promise((resolve) => setTimeout(resolve, intervalMs));
    if (!holding()) return;
    if (!(await beatOnce())) {
      if (holding()) report("ended");
      return;
    }
  }
}
