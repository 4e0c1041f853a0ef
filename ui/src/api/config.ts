// Compiled-in settings of the page's transport.

/** Where the local API server listens by default. */
const DEFAULT_CORE_BASE_URL = "http://127.0.0.1:8787";

/**
 * The fixed development token: `zenfold serve --dev` accepts it, and the
 * page's development build sends it when the tab holds no token of its own.
 */
export const DEFAULT_CORE_TOKEN = "zf-dev-token";

/**
 * The token compiled into the page: VITE_ZF_CORE_TOKEN when the build sets
 * it, else the development token in a development build, else none (a
 * released page gets its token through the one-time code, session.ts).
 */
export const CORE_TOKEN: string = buildToken(
  import.meta.env.VITE_ZF_CORE_TOKEN as string | undefined,
  import.meta.env.DEV === true,
);

export function buildToken(fromBuild: string | undefined, development: boolean): string {
  if (typeof fromBuild === "string" && fromBuild !== "") return fromBuild;
  return development ? DEFAULT_CORE_TOKEN : "";
}

/** Requests of the page's own client give up after this long. */
export const CORE_TIMEOUT_MS = 30000;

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
