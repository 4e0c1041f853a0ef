import { windowHost } from "@/api/windowHost";
import { STEAM_STORE } from "./hosts";

/** The Steam store's page of an app. */
export function storeUrl(appid: number): string {
  return `${STEAM_STORE}/app/${appid}/`;
}

/**
 * Opens a link in the system browser. Inside a desktop window the native side
 * checks the link; a refused or failed open has no visible effect.
 */
export async function openExternal(url: string): Promise<void> {
  const host = windowHost();
  if (host) {
    try {
      await host.invoke("open_external", { url });
    } catch {
      // A link the native side refuses is simply not opened.
    }
    return;
  }
  window.open(url, "_blank", "noopener,noreferrer");
}
