// Who serves the page, for texts that tell a user what to do: one of the two
// desktop windows, the browser mode (the program itself, in the user's
// browser), or a `zenfold serve` that someone started by hand (the page that
// server serves, or a development server forwarding to it).
import { inDesktopWindow } from "./windowHost";
import { usePresenceState, type PresenceState } from "./presence";

export type PageHost = "window" | "browser" | "serve";

export interface PageHostFacts {
  desktopShell: boolean;
  presence: PresenceState;
}

/**
 * The host from what the page knows: the windows mark the page; the browser
 * mode answers the page's presence (and "ended" once it has quit); anything
 * else, and a page still asking, counts as a server started by hand.
 */
export function pageHostOf({ desktopShell, presence }: PageHostFacts): PageHost {
  if (desktopShell) return "window";
  return presence === "browser" || presence === "ended" ? "browser" : "serve";
}

/** The page's host for a component; follows the browser mode's presence. */
export function usePageHost(): PageHost {
  const presence = usePresenceState();
  return pageHostOf({ desktopShell: inDesktopWindow(), presence });
}
