// The browser mode's access to the local API server.
//
// `zenfold serve` makes a fresh token at every start and prints one address
// whose fragment carries a one-time code ("#code=…"). On load the page takes
// the code out of its address, trades it once for the token
// (POST /v1/session) and keeps the token in the tab's session storage: a
// reload keeps working, while the printed address is useless after its first
// use and the token never shows in the address bar or the history. The
// browser mode's own forwarding page posts its code as a form instead
// (POST /v1/session/open), whose answer stores the token under the same key
// and opens "/", so that no address the browser records holds the code.
//
// Requests wait for a running exchange, then send the stored token, else the
// token compiled into a development build (`serve --dev` accepts it).
import { CORE_TOKEN } from "./config";

/** Session-storage key of the token. */
export const SESSION_TOKEN_KEY = "zf-core-token";
/** Where the page trades its code for the token. */
const SESSION_PATH = "/v1/session";
/** The exchange gives up after this long; requests then go without a token. */
const EXCHANGE_TIMEOUT_MS = 15000;

/** The code in a fragment such as "#code=ab12", or null. */
export function codeFromHash(hash: string): string | null {
  const code = new URLSearchParams(hash.replace(/^#/, "")).get("code");
  return code !== null && code !== "" ? code : null;
}

/** The address without its fragment, for history.replaceState. */
function addressWithoutFragment(location: Pick<Location, "pathname" | "search">): string {
  return location.pathname + location.search;
}

function sessionStore(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.sessionStorage;
  } catch {
    return null;
  }
}

/** The token this tab holds, or null. */
function storedToken(): string | null {
  try {
    const token = sessionStore()?.getItem(SESSION_TOKEN_KEY) ?? null;
    return token !== null && token !== "" ? token : null;
  } catch {
    return null;
  }
}

function storeToken(token: string): void {
  try {
    sessionStore()?.setItem(SESSION_TOKEN_KEY, token);
  } catch {
    // Without session storage the token lasts as long as this document.
  }
}

let memoryToken: string | null = null;
let pending: Promise<void> | null = null;

/**
 * Trades a one-time code for the token. Answers the token, or null when the
 * server refused the code or could not be reached; never rejects.
 */
export async function exchangeCode(baseUrl: string, code: string, timeoutMs = EXCHANGE_TIMEOUT_MS): Promise<string | null> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    const response = await fetch(`${baseUrl}${SESSION_PATH}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ code }),
      cache: "no-store",
      signal: controller.signal,
    });
    if (!response.ok) return null;
    const body: unknown = await response.json();
    const token = body !== null && typeof body === "object" ? (body as Record<string, unknown>).token : null;
    return typeof token === "string" && token !== "" ? token : null;
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Starts the exchange when the page's address carries a code: the code leaves
 * the address at once (no reload, no history entry) and the token, once
 * received, goes to session storage. Runs at most once per page load.
 */
export function beginBrowserSession(baseUrl: string): void {
  if (pending !== null || typeof window === "undefined") return;
  const code = codeFromHash(window.location.hash);
  if (code === null) return;
  try {
    window.history.replaceState(window.history.state, "", addressWithoutFragment(window.location));
  } catch {
    // An address that cannot be rewritten keeps its spent code; harmless.
  }
  pending = exchangeCode(baseUrl, code).then((token) => {
    if (token === null) return;
    memoryToken = token;
    storeToken(token);
  });
}

/** The token for the next request; waits for a running exchange first. */
export async function sessionToken(): Promise<string | undefined> {
  if (pending !== null) await pending;
  return memoryToken ?? storedToken() ?? (CORE_TOKEN !== "" ? CORE_TOKEN : undefined);
}

/** Forgets the exchange of this page load; for tests. */
export function resetBrowserSessionForTesting(): void {
  pending = null;
  memoryToken = null;
}
