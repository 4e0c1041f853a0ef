// The desktop shell injects one frozen global object before any page script
// runs. Outside the shell (an ordinary browser, the tests) it is absent.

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

export const BRIDGE_GLOBAL = "__ZF_BRIDGE__";

declare global {
  interface Window {
    __ZF_BRIDGE__?: ZfBridge;
  }
}

/** The shell's bridge object, or null outside the desktop shell. */
export function getBridge(): ZfBridge | null {
  if (typeof window === "undefined") return null;
  const bridge = (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
  if (bridge === null || typeof bridge !== "object") return null;
  if (typeof (bridge as ZfBridge).invoke !== "function") return null;
  return bridge as ZfBridge;
}

/** True when the page runs inside the desktop shell's window. */
export function isDesktopShell(): boolean {
  return getBridge() !== null;
}
