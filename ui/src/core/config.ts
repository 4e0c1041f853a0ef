// Compiled-in settings of the page's HTTP transport.

/** Where the local API server listens by default. */
export const DEFAULT_CORE_BASE_URL = "http://127.0.0.1:8787";

/**
 * The bearer token the page sends over HTTP. The local API server uses the
 * same development default; a build can override it with VITE_ZF_CORE_TOKEN.
 */
export const DEFAULT_CORE_TOKEN = "zf-dev-token";

export const CORE_TOKEN: string = (() => {
  const fromBuild = import.meta.env.VITE_ZF_CORE_TOKEN as string | undefined;
  return typeof fromBuild === "string" && fromBuild !== "" ? fromBuild : DEFAULT_CORE_TOKEN;
})();

/** Requests of the page's own client give up after this long. */
export const CORE_TIMEOUT_MS = 30000;

/** Default time-out of createHttpClient when the caller gives none. */
export const DEFAULT_HTTP_TIMEOUT_MS = 15000;

const LOOPBACK_HOSTS = new Set(["127.0.0.1", "localhost"]);

/**
 * The HTTP base address: the page's own origin when the local API server
 * itself served the page (an http(s) origin on the loopback host), else the
 * server's default address.
 */
export function coreBaseUrlFor(location: Pick<Location, "protocol" | "hostname" | "origin"> | null): string {
  if (location && (location.protocol === "http:" || location.protocol === "https:")) {
    if (LOOPBACK_HOSTS.has(location.hostname)) return location.origin;
  }
  return DEFAULT_CORE_BASE_URL;
}
