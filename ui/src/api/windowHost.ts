// The windows' side of the page: what only the two desktop windows offer
// (dialogs, the opener, the version) besides the commands every host runs.
// The page knows it runs in a window from its own origin, which only the
// windows serve: the WebView2 window's virtual host and the WebKitGTK
// window's "zf" scheme. Both windows also mark the page before its scripts
// run (window.__ZF_HOST__ = "window", desktop/src/page_routes/HOSTS.md), but
// the origin decides: it cannot miss a document. The page then reaches these
// operations with requests to its own origin. Tests may install a host
// object of their own as window.__ZF_TEST_HOST__ instead.
import { invokeCommand, pollUpdateProgress, shellCall } from "./transport";

type Unlisten = () => void;

interface HostEvent {
  event: string;
  payload: unknown;
}

export interface OpenFileDialogOptions {
  title?: string;
  multiple?: boolean;
  /** Choose a folder instead of files; the filters do not apply. */
  directory?: boolean;
  filters?: { name: string; extensions: string[] }[];
}

interface MessageOptions {
  kind?: "info" | "warning" | "error";
  title?: string;
}

// Only invoke is needed by the client; the other members are checked before
// use so that a test can install a host with just the calls it exercises.
export interface WindowHost {
  /** Runs a native command; rejects with the command's error value (a CommandError or a text). */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Subscribes to a named native event; returns the unsubscribe call. */
  listen?(event: string, handler: (event: HostEvent) => void): Unlisten;
  /** The application version of the window configuration. */
  version?(): Promise<string>;
  /** The chosen paths, or null when the user cancelled. */
  openFileDialog?(options?: OpenFileDialogOptions): Promise<string[] | string | null>;
  message?(text: string, options?: MessageOptions): Promise<void>;
  confirm?(text: string, options?: MessageOptions): Promise<boolean>;
  openUrl?(url: string): Promise<void>;
}

/** Where a test installs a host object of its own. */
export const TEST_HOST_GLOBAL = "__ZF_TEST_HOST__";
/** The mark both windows set before the page runs. */
const HOST_GLOBAL = "__ZF_HOST__";

declare global {
  interface Window {
    __ZF_TEST_HOST__?: WindowHost;
    __ZF_HOST__?: string;
  }
}

/** The WebView2 window's virtual host. */
const WEBVIEW2_ORIGIN = "https://app.zenfold.example";
/** The WebKitGTK window's own scheme. */
const WINDOW_SCHEME = "zf:";

/** True for a page the windows serve, from its origin alone. */
export function isWindowOrigin(location: Pick<Location, "protocol" | "origin">): boolean {
  return location.protocol === WINDOW_SCHEME || location.origin === WEBVIEW2_ORIGIN;
}

/** The update progress as the windows' former event, for code that listens to it. */
const UPDATE_PROGRESS_EVENT = "zf-update-progress";

/**
 * The host over the page's own origin: commands, and the progress event read
 * by polling. With `windowOperations`, also the windows' own operations.
 */
export function originHost({ windowOperations }: { windowOperations: boolean }): WindowHost {
  const host: WindowHost = {
    invoke: (command, args) => invokeCommand(command, args),
    listen(event, handler) {
      if (event !== UPDATE_PROGRESS_EVENT) return () => {};
      return pollUpdateProgress((payload) => handler({ event, payload }));
    },
  };
  if (!windowOperations) return host;
  return {
    ...host,
    version: async () => String(await shellCall("version")),
    openFileDialog: async (options) => (await shellCall("open_file_dialog", { ...options })) as string[] | null,
    message: async (text, options) => {
      await shellCall("message", { ...options, text });
    },
    confirm: async (text, options) => (await shellCall("confirm", { ...options, text })) === true,
    openUrl: async (url) => {
      await shellCall("open_url", { url });
    },
  };
}

let desktopWindowHost: WindowHost | null = null;

function installedHost(): WindowHost | null {
  const host = (window as unknown as Record<string, unknown>)[TEST_HOST_GLOBAL];
  if (host === null || typeof host !== "object") return null;
  if (typeof (host as WindowHost).invoke !== "function") return null;
  return host as WindowHost;
}

/** The desktop window's host, or null outside the desktop windows. */
export function windowHost(): WindowHost | null {
  if (typeof window === "undefined") return null;
  const installed = installedHost();
  if (installed) return installed;
  if (!isWindowOrigin(window.location) && window[HOST_GLOBAL] !== "window") return null;
  desktopWindowHost ??= originHost({ windowOperations: true });
  return desktopWindowHost;
}

/** True when the page runs inside one of the desktop windows. */
export function inDesktopWindow(): boolean {
  return windowHost() !== null;
}
