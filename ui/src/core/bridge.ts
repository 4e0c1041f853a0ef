// The windows' side of the page: what only the two desktop windows offer
// (dialogs, the opener, the version) besides the commands every host runs.
// Both windows mark the page before any page script runs by defining
// window.__ZF_HOST__ = "window" (desktop/src/page_routes/HOSTS.md); the page then
// reaches these operations with requests to its own origin. Tests may install
// a bridge object of their own as window.__ZF_BRIDGE__ instead.
import { getProgressPoller, invokeCommand, shellCall } from "./transport";

export type Unlisten = () => void;

export interface BridgeEvent {
  event: string;
  payload: unknown;
}

export interface OpenFileDialogOptions {
  title?: string;
  multiple?: boolean;
  filters?: { name: string; extensions: string[] }[];
}

export interface MessageOptions {
  kind?: "info" | "warning" | "error";
  title?: string;
}

// Only invoke is needed by the client; the other members are checked before
// use so that a test can install a bridge with just the calls it exercises.
export interface ZfBridge {
  /** Runs a native command; rejects with the command's error value (a CommandError or a text). */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Subscribes to a named native event; returns the unsubscribe call. */
  listen?(event: string, handler: (event: BridgeEvent) => void): Unlisten;
  /** The application version of the shell configuration. */
  version?(): Promise<string>;
  /** The chosen paths, or null when the user cancelled. */
  openFileDialog?(options?: OpenFileDialogOptions): Promise<string[] | string | null>;
  message?(text: string, options?: MessageOptions): Promise<void>;
  confirm?(text: string, options?: MessageOptions): Promise<boolean>;
  openUrl?(url: string): Promise<void>;
}

/** Where a test installs a bridge of its own. */
export const BRIDGE_GLOBAL = "__ZF_BRIDGE__";
/** The mark both windows set before the page runs. */
export const HOST_GLOBAL = "__ZF_HOST__";

declare global {
  interface Window {
    __ZF_BRIDGE__?: ZfBridge;
    __ZF_HOST__?: string;
  }
}

/** The update progress as the windows' former event, for code that listens to it. */
export const UPDATE_PROGRESS_EVENT = "zf-update-progress";

/**
 * A bridge over the page's own origin: commands, and the progress event read
 * by polling. With `shell`, also the windows' own operations.
 */
export function createOriginBridge({ shell }: { shell: boolean }): ZfBridge {
  const bridge: ZfBridge = {
    invoke: (command, args) => invokeCommand(command, args),
    listen(event, handler) {
      if (event !== UPDATE_PROGRESS_EVENT) return () => {};
      return getProgressPoller()((payload) => handler({ event, payload }));
    },
  };
  if (!shell) return bridge;
  return {
    ...bridge,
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

let windowBridge: ZfBridge | null = null;

function installedBridge(): ZfBridge | null {
  const bridge = (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
  if (bridge === null || typeof bridge !== "object") return null;
  if (typeof (bridge as ZfBridge).invoke !== "function") return null;
  return bridge as ZfBridge;
}

/** The windows' bridge, or null outside the desktop windows. */
export function getBridge(): ZfBridge | null {
  if (typeof window === "undefined") return null;
  const installed = installedBridge();
  if (installed) return installed;
  if (window[HOST_GLOBAL] !== "window") return null;
  windowBridge ??= createOriginBridge({ shell: true });
  return windowBridge;
}

/** True when the page runs inside one of the desktop windows. */
export function isDesktopShell(): boolean {
  return getBridge() !== null;
}
