import { type ArgsOf, type CommandName, type NoArgs, type ResultOf, commandNames } from "./commands";
import { toCommandError } from "./commandError";
import { coreBaseUrlFor } from "./config";
import { pagePresence, setPagePresence, startPagePresence, usePresenceState } from "./presence";
import { beginBrowserSession, sessionToken } from "./session";
import { invokeCommand } from "./transport";
import type { CoreResult } from "./types";
import { TEST_HOST_GLOBAL, inDesktopWindow, originHost, windowHost, type WindowHost } from "./windowHost";

/**
 * One call per native command, named and typed by the command list
 * (api/commands.ts). No call ever throws or rejects: failures come back as
 * { ok: false, error }.
 */
export type CoreClient = {
  [N in CommandName]: (
    ...args: ArgsOf<N> extends NoArgs ? [args?: NoArgs] : [args: ArgsOf<N>]
  ) => Promise<CoreResult<ResultOf<N>>>;
};

type InvokeFn = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export interface CommandClientOptions {
  invoke: InvokeFn;
}

/** A client whose every call goes through `invoke` (the page's transport, or a test's). */
export function createCommandClient({ invoke }: CommandClientOptions): CoreClient {
  async function call(command: CommandName, args: object = {}): Promise<CoreResult<unknown>> {
    try {
      return { ok: true, data: await invoke(command, { ...args }) };
    } catch (reason) {
      return { ok: false, error: toCommandError(reason) };
    }
  }
  return Object.fromEntries(commandNames.map((name) => [name, (args?: object) => call(name, args)])) as CoreClient;
}

/**
 * Chooses the page's one transport: requests to the page's own origin, which
 * every host answers the same way (the two windows, the browser mode,
 * `zenfold serve`, and the development server forwarding /v1 to it); a test
 * may install a host object of its own.
 */
export function selectCoreClient(): CoreClient {
  if (typeof window !== "undefined") {
    const installed = (window as unknown as Record<string, unknown>)[TEST_HOST_GLOBAL] as { invoke?: unknown } | undefined;
    if (installed && typeof installed.invoke === "function") {
      const invoke = installed.invoke as InvokeFn;
      return createCommandClient({ invoke: (command, args) => invoke.call(installed, command, args) });
    }
  }
  if (!inDesktopWindow() && typeof window !== "undefined") beginBrowserSession(window.location.origin);
  return createCommandClient({ invoke: (command, args) => invokeCommand(command, args) });
}

/**
 * The calls Settings needs to check and install updates: the window's host,
 * or in the browser mode the same commands over the page's origin. Null where
 * the program does not update itself (`zenfold serve`, a development server).
 */
export function updaterHost(): WindowHost | null {
  const host = windowHost();
  if (host) return host;
  if (pagePresence()?.state() === "browser") return originHost({ windowOperations: false });
  return null;
}

/** True where Settings can check and install updates; follows the browser mode's presence. */
export function useUpdaterAvailable(): boolean {
  const presence = usePresenceState();
  return inDesktopWindow() || presence === "browser";
}

/**
 * Outside the desktop window, holds this page's presence on the local server
 * (presence.ts): the browser mode's server stays while a page is open. Once
 * per page load; call after the client was chosen, which starts the session.
 */
export function startPresenceOutsideShell(): void {
  if (inDesktopWindow() || pagePresence() !== null || typeof window === "undefined") return;
  setPagePresence(startPagePresence({ baseUrl: coreBaseUrlFor(window.location), token: sessionToken }));
}

let selected: CoreClient | null = null;

/** The client every page uses, chosen once on first use. */
export function coreClient(): CoreClient {
  selected ??= selectCoreClient();
  return selected;
}
