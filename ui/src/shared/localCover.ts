// The cover pictures the Steam client keeps on this machine, served by the
// native side at "/covers/<appid>" without a token: by the window's own scheme
// (the page's origin inside a desktop window) and by the local API server.
//
// The route shows the posters of the Steam account chosen in the settings and
// lets the browser keep each answer for an hour, so the address names the
// account in its query ("?account=<SteamID64>" or "?account=login" for the
// account Steam signed in last). The native side routes without the query;
// it is there so that another account gives other addresses: pictures kept for
// one account are not shown for the next, and failures remembered per address
// start afresh.
import { inDesktopWindow } from "@/api/windowHost";
import { coreBaseUrlFor } from "@/api/config";
import { useSettings } from "@/api/hooks";

/** Whose posters a cover address names: a SteamID64, or "login" for the account Steam signed in last. */
export type CoverAccount = string;

/** The local cover address of an appid (a positive integer) for `account`. */
export function localCoverUrl(appid: number, account: CoverAccount): string {
  const path = `/covers/${appid}?account=${encodeURIComponent(account)}`;
  if (inDesktopWindow()) return path;
  const location = typeof window === "undefined" ? null : window.location;
  return `${coreBaseUrlFor(location)}${path}`;
}

/**
 * The account the cover addresses name, from the settings the page reads;
 * undefined until the settings have answered, and a local cover waits for it.
 * A guess would either load every poster twice on start-up (once per
 * address) or, worse, keep the chosen account's picture under the "login"
 * address, where choosing the automatic account later would find it. The
 * settings are asked for at start-up with the library, so they are in by the
 * time the wall draws. Unreadable settings give "login": the native side then
 * follows the account Steam signed in last too.
 */
export function useCoverAccount(): CoverAccount | undefined {
  const settings = useSettings();
  if (settings.data) return settings.data.steamAccount ?? "login";
  return settings.isError ? "login" : undefined;
}
