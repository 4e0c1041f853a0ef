// The cover pictures the Steam client keeps on this machine, served by the
// native side at "/covers/<appid>" without a token: by the window's own scheme
// (the page's origin inside a desktop window) and by the local API server.
import { inDesktopWindow } from "@/api/windowHost";
import { coreBaseUrlFor } from "@/api/config";

/** The local cover address of an appid (a positive integer). */
export function localCoverUrl(appid: number): string {
  if (inDesktopWindow()) return `/covers/${appid}`;
  const location = typeof window === "undefined" ? null : window.location;
  return `${coreBaseUrlFor(location)}/covers/${appid}`;
}
