import { BRIDGE_GLOBAL, createOriginBridge, getBridge, isDesktopShell, type ZfBridge } from "./bridge";
import { toCommandError } from "./commandError";
import { CORE_TIMEOUT_MS, DEFAULT_HTTP_TIMEOUT_MS, SEPARATE_CORE_URL, coreBaseUrlFor } from "./config";
import { pagePresence, setPagePresence, startPagePresence, usePresenceState } from "./presence";
import { beginBrowserSession, sessionToken } from "./session";
import { COMMANDS_PATH, invokeCommand, postJson } from "./transport";
import type {
  AppSettings,
  AchievementOverview,
  AchievementReport,
  BadgeReport,
  CommandError,
  CoreInfo,
  CoreResult,
  LibrarySources,
  LaunchAnswer,
  LaunchRequest,
  PlatformGame,
  PlatformListing,
  PlatformsQuery,
  Screenshot,
  SteamAccount,
  SteamCollection,
  SteamGame,
  SteamNameMap,
  SteamRootInfo,
  StorageReport,
} from "./types";

/**
 * One operation per native command. No operation ever throws or rejects:
 * failures come back as { ok: false, error }, and steamNames answers null for
 * them, so that the ids of a failed call can be asked again.
 */
export interface CoreClient {
  coreInfo(): Promise<CoreResult<CoreInfo>>;
  steamRoot(): Promise<CoreResult<SteamRootInfo>>;
  collections(): Promise<CoreResult<SteamCollection[]>>;
  library(): Promise<CoreResult<SteamGame[]>>;
  achievements(appid: number): Promise<CoreResult<AchievementReport>>;
  achievementOverview(): Promise<CoreResult<AchievementOverview>>;
  badges(appid: number): Promise<CoreResult<BadgeReport>>;
  /** The names found; null when the call itself failed (an empty result is an empty map). */
  steamNames(ids: readonly number[]): Promise<SteamNameMap | null>;
  /** The records, or with `withNotes` the records and the sources' notes (older servers answer the records alone). */
  platforms(query?: PlatformsQuery): Promise<CoreResult<PlatformGame[] | PlatformListing>>;
  /** Starts, installs or shows a game through its launcher (launch_game); the native side builds the address. */
  launchGame(request: LaunchRequest): Promise<CoreResult<LaunchAnswer>>;
  /** Which library `library` lists: the account's licences, or this machine's games and why. */
  librarySources(): Promise<CoreResult<LibrarySources>>;
  /** The accounts that signed in to Steam on this machine. */
  steamAccounts(): Promise<CoreResult<SteamAccount[]>>;
  /** A game's screenshots, newest first as Steam's index lists them. */
  screenshots(appid: number): Promise<CoreResult<Screenshot[]>>;
  /** Steam's library folders with their drives' space and the games in each. */
  storage(): Promise<CoreResult<StorageReport>>;
  /** The settings file's keys, each with its value or default. */
  settings(): Promise<CoreResult<AppSettings>>;
  /** Changes the given keys; answers the settings as now stored. */
  updateSettings(changes: Partial<AppSettings>): Promise<CoreResult<AppSettings>>;
}

export type InvokeFn = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export interface BridgeClientOptions {
  invoke: InvokeFn;
}

export interface HttpClientOptions {
  baseUrl: string;
  /** The bearer token, or a function asked before every request. */
  token?: string | (() => string | undefined | Promise<string | undefined>);
  timeoutMs?: number;
}

function failure<T>(error: CommandError): CoreResult<T> {
  return { ok: false, error };
}

function hasImportPaths(query: PlatformsQuery | undefined): query is PlatformsQuery & { importPaths: readonly string[] } {
  return Array.isArray(query?.importPaths) && query.importPaths.length > 0;
}

function isNameMap(value: unknown): value is SteamNameMap {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

export function createBridgeClient({ invoke }: BridgeClientOptions): CoreClient {
  async function call<T>(command: string, args: Record<string, unknown> = {}): Promise<CoreResult<T>> {
    try {
      return { ok: true, data: (await invoke(command, args)) as T };
    } catch (reason) {
      return failure(toCommandError(reason));
    }
  }

  return {
    coreInfo: () => call("core_info"),
    steamRoot: () => call("steam_root"),
    collections: () => call("collections"),
    library: () => call("library"),
    achievements: (appid) => call("game_achievements", { appid }),
    achievementOverview: () => call("achievement_overview"),
    badges: (appid) => call("game_badges", { appid }),
    async steamNames(ids) {
      if (ids.length === 0) return {};
      const result = await call<unknown>("steam_names", { ids: [...ids] });
      if (!result.ok) return null;
      return isNameMap(result.data) ? result.data : {};
    },
    platforms(query) {
      const gogUsername = query?.gogUsername ?? null;
      const notes = query?.withNotes === true ? { withNotes: true } : {};
      if (hasImportPaths(query)) {
        return call("import_platforms", { paths: [...query.importPaths], gogUsername, ...notes });
      }
      return call("platforms", { gogUsername, ...notes });
    },
    launchGame: (request) => call("launch_game", { ...request }),
    librarySources: () => call("library_sources"),
    steamAccounts: () => call("steam_accounts"),
    screenshots: (appid) => call("screenshots", { appid }),
    storage: () => call("storage"),
    settings: () => call("settings"),
    updateSettings: (changes) => call("update_settings", { ...changes }),
  };
}

/** The request path of the platforms operation over HTTP. */
export function platformsPath(query?: PlatformsQuery): string {
  const params = new URLSearchParams();
  const gogUsername = query?.gogUsername;
  if (typeof gogUsername === "string" && gogUsername !== "") params.append("gog", gogUsername);
  if (query?.withNotes === true) params.append("notes", "1");
  if (hasImportPaths(query)) {
    params.append("paths", query.importPaths.join("\u001f"));
    return `/v1/platforms/import?${params.toString()}`;
  }
  const search = params.toString();
  return search === "" ? "/v1/platforms" : `/v1/platforms?${search}`;
}

/** The request path of launch_game over HTTP. */
export function launchPath(request: LaunchRequest): string {
  const params = new URLSearchParams();
  if ("appid" in request) params.append("appid", String(request.appid));
  else if ("mediaKey" in request) params.append("mediaKey", request.mediaKey);
  else params.append("libraryFolder", request.libraryFolder);
  params.append("action", request.action);
  return `/v1/launch?${params.toString()}`;
}

function bodyField(body: unknown, key: string): string | null {
  if (body === null || typeof body !== "object" || Array.isArray(body)) return null;
  const value = (body as Record<string, unknown>)[key];
  return typeof value === "string" ? value : null;
}

export function createHttpClient(options: HttpClientOptions): CoreClient {
  const baseUrl = options.baseUrl.replace(/\/+$/, "");
  const timeoutMs = options.timeoutMs ?? DEFAULT_HTTP_TIMEOUT_MS;

  async function get<T>(path: string): Promise<CoreResult<T>> {
    if (baseUrl === "") {
      return failure({ code: "channel_unavailable", detail: "未配置 core 地址（HTTP 通道需要 baseUrl）" });
    }
    const controller = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, timeoutMs);
    try {
      const headers: Record<string, string> = {};
      const token = typeof options.token === "function" ? await options.token() : options.token;
      if (token) headers.Authorization = `Bearer ${token}`;
      const response = await fetch(baseUrl + path, { method: "GET", headers, signal: controller.signal });
      const text = await response.text();
      let body: unknown = null;
      if (text !== "") {
        try {
          body = JSON.parse(text);
        } catch {
          return failure({ code: "invalid_response", detail: "响应不是合法 JSON" });
        }
      }
      if (response.status < 200 || response.status > 299) {
        return failure({
          code: bodyField(body, "error") ?? `http_${response.status}`,
          detail: bodyField(body, "detail") ?? `HTTP ${response.status}`,
        });
      }
      return { ok: true, data: body as T };
    } catch (reason) {
      if (timedOut) return failure({ code: "timeout", detail: `请求超时（${timeoutMs}ms）` });
      return failure({ code: "network_error", detail: String(reason) });
    } finally {
      clearTimeout(timer);
    }
  }

  const withAppid = (path: string, appid: number) => `${path}?appid=${encodeURIComponent(appid)}`;

  // Commands without an old GET route go the way every host takes them.
  async function post<T>(command: string, args: Record<string, unknown> = {}): Promise<CoreResult<T>> {
    const token = async () => (typeof options.token === "function" ? await options.token() : options.token);
    try {
      return { ok: true, data: (await postJson(`${COMMANDS_PATH}${command}`, args, { timeoutMs, baseUrl, token })) as T };
    } catch (reason) {
      return failure(toCommandError(reason));
    }
  }

  return {
    coreInfo: () => get("/v1/core"),
    steamRoot: () => get("/v1/steam/root"),
    collections: () => get("/v1/steam/collections"),
    library: () => get("/v1/steam/library"),
    achievements: (appid) => get(withAppid("/v1/steam/achievements", appid)),
    achievementOverview: () => get("/v1/steam/achievements/overview"),
    badges: (appid) => get(withAppid("/v1/steam/badges", appid)),
    async steamNames(ids) {
      if (ids.length === 0) return {};
      const result = await get<unknown>(`/v1/steam/names?ids=${ids.map((id) => encodeURIComponent(id)).join(",")}`);
      if (!result.ok) return null;
      return isNameMap(result.data) ? result.data : {};
    },
    platforms: (query) => get(platformsPath(query)),
    launchGame: (request) => get(launchPath(request)),
    librarySources: () => post("library_sources"),
    steamAccounts: () => post("steam_accounts"),
    screenshots: (appid) => post("screenshots", { appid }),
    storage: () => post("storage"),
    settings: () => post("settings"),
    updateSettings: (changes) => post("update_settings", { ...changes }),
  };
}

/**
 * Chooses the page's one transport: requests to the page's own origin, which
 * every host answers the same way (the two windows, the browser mode,
 * `zenfold serve` and the development server forwarding to it). A
 * development build with VITE_ZF_CORE_URL set talks HTTP to that server
 * instead; a test may install its own bridge object.
 */
export function selectCoreClient(): CoreClient {
  if (typeof window !== "undefined") {
    const installed = (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL] as { invoke?: unknown } | undefined;
    if (installed && typeof installed.invoke === "function") {
      const invoke = installed.invoke as InvokeFn;
      return createBridgeClient({ invoke: (command, args) => invoke.call(installed, command, args) });
    }
  }
  if (SEPARATE_CORE_URL !== "") {
    return createHttpClient({ baseUrl: SEPARATE_CORE_URL, token: sessionToken, timeoutMs: CORE_TIMEOUT_MS });
  }
  if (!isDesktopShell() && typeof window !== "undefined") beginBrowserSession(window.location.origin);
  return createBridgeClient({ invoke: (command, args) => invokeCommand(command, args) });
}

/**
 * The calls Settings needs to check and install updates: the window's bridge,
 * or in the browser mode the same commands over the page's origin. Null where
 * the program does not update itself (`zenfold serve`, a development server).
 */
export function updaterBridge(): ZfBridge | null {
  const bridge = getBridge();
  if (bridge) return bridge;
  if (pagePresence()?.state() === "browser") return createOriginBridge({ shell: false });
  return null;
}

/** True where Settings can check and install updates; follows the browser mode's presence. */
export function useUpdaterAvailable(): boolean {
  const presence = usePresenceState();
  return isDesktopShell() || presence === "browser";
}

/**
 * Outside the desktop window, holds this page's presence on the local server
 * (presence.ts): the browser mode's server stays while a page is open. Once
 * per page load; call after the client was chosen, which starts the session.
 */
export function startPresenceOutsideShell(): void {
  if (isDesktopShell() || pagePresence() !== null || typeof window === "undefined") return;
  setPagePresence(startPagePresence({ baseUrl: coreBaseUrlFor(window.location), token: sessionToken }));
}

let selected: CoreClient | null = null;

/** The client every page uses, chosen once on first use. */
export function coreClient(): CoreClient {
  selected ??= selectCoreClient();
  return selected;
}

/** Replaces the page's client; for tests that drive pages with a fake transport. */
export function setCoreClientForTesting(client: CoreClient | null): void {
  selected = client;
}
