import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import type { CoreClient } from "./client";
import { useCoreClient } from "./CoreClientContext";
import { dataOrThrow } from "./errors";
import type { CoreResult, PlatformGame, PlatformListing, PlatformNote, PlatformsQuery, Settings } from "./types";

export const queryKeys = {
  coreInfo: ["core", "info"] as const,
  steamRoot: ["steam", "root"] as const,
  collections: ["steam", "collections"] as const,
  library: ["steam", "library"] as const,
  platforms: (gogUsername?: string | null, importPaths?: readonly string[] | null) =>
    // The paths as JSON text, so that ["a|b"] and ["a", "b"] stay apart.
    ["platforms", gogUsername ?? "", importPaths && importPaths.length > 0 ? JSON.stringify(importPaths) : ""] as const,
  achievements: (appid?: number | null) => ["steam", "achievements", appid ?? 0] as const,
  achievementOverview: ["steam", "achievementOverview"] as const,
  badges: (appid?: number | null) => ["steam", "badges", appid ?? 0] as const,
  librarySources: ["steam", "librarySources"] as const,
  steamAccounts: ["steam", "accounts"] as const,
  screenshots: (appid?: number | null) => ["steam", "screenshots", appid ?? 0] as const,
  storage: ["steam", "storage"] as const,
  settings: ["settings"] as const,
};

function isPositiveAppid(appid: number | null | undefined): appid is number {
  return typeof appid === "number" && appid > 0;
}

// The queries of the first screen, shared by their hooks and the start-up
// prefetch so that both land on the same cache entries.
const coreInfoQuery = (client: CoreClient) => ({
  queryKey: queryKeys.coreInfo,
  queryFn: async () => dataOrThrow(await client.core_info()),
});
const steamRootQuery = (client: CoreClient) => ({
  queryKey: queryKeys.steamRoot,
  queryFn: async () => dataOrThrow(await client.steam_root()),
});
const libraryQuery = (client: CoreClient) => ({
  queryKey: queryKeys.library,
  queryFn: async () => dataOrThrow(await client.library()),
});
// The posters' local addresses name the chosen account, so they wait for it.
const settingsQuery = (client: CoreClient) => ({
  queryKey: queryKeys.settings,
  queryFn: async () => dataOrThrow(await client.settings()),
});

/**
 * Asks for the first screen's data as soon as the script runs, before React
 * has drawn anything; the hooks then find these requests in flight instead of
 * starting their own after the first render. Failures stay in the cache for
 * the hooks to show.
 */
export function prefetchStartData(cache: QueryClient, client: CoreClient): void {
  void cache.prefetchQuery(coreInfoQuery(client));
  void cache.prefetchQuery(steamRootQuery(client));
  void cache.prefetchQuery(libraryQuery(client));
  void cache.prefetchQuery(settingsQuery(client));
}

export function useCoreInfo() {
  const client = useCoreClient();
  return useQuery(coreInfoQuery(client));
}

export function useSteamRoot() {
  const client = useCoreClient();
  return useQuery(steamRootQuery(client));
}

export function useCollections() {
  const client = useCoreClient();
  return useQuery({ queryKey: queryKeys.collections, queryFn: async () => dataOrThrow(await client.collections()) });
}

export function useLibrary() {
  const client = useCoreClient();
  return useQuery(libraryQuery(client));
}

/**
 * A note as the page shows it. The native side sends {text, kind, source}; an
 * older one sent the text alone, mostly about a source that failed, so a bare
 * text counts as a warning of no platform.
 */
function asNote(note: unknown): PlatformNote | null {
  if (typeof note === "string") return note === "" ? null : { text: note, kind: "warning", source: null };
  if (note === null || typeof note !== "object") return null;
  const { text, kind, source } = note as Record<string, unknown>;
  if (typeof text !== "string" || text === "") return null;
  return { text, kind: kind === "info" ? "info" : "warning", source: typeof source === "string" && source !== "" ? source : null };
}

/** The listing in one shape, whether the server sent the notes or only the records. */
function asListing(data: PlatformGame[] | PlatformListing | null): PlatformListing {
  if (Array.isArray(data)) return { games: data, notes: [] };
  if (data === null || typeof data !== "object") return { games: [], notes: [] };
  const notes = Array.isArray(data.notes) ? (data.notes as unknown[]).map(asNote).filter((note) => note !== null) : [];
  return { games: Array.isArray(data.games) ? data.games : [], notes };
}

/** platforms, or import_platforms when the query names export files. */
export function readPlatforms(client: CoreClient, query: PlatformsQuery = {}): Promise<CoreResult<PlatformGame[] | PlatformListing>> {
  const gogUsername = query.gogUsername ?? null;
  const notes = query.withNotes === true ? { withNotes: true } : {};
  if (Array.isArray(query.importPaths) && query.importPaths.length > 0) {
    return client.import_platforms({ paths: [...query.importPaths], gogUsername, ...notes });
  }
  return client.platforms({ gogUsername, ...notes });
}

function platformsQuery(client: CoreClient, gogUsername?: string | null, importPaths?: readonly string[] | null) {
  return {
    queryKey: queryKeys.platforms(gogUsername, importPaths),
    queryFn: async () => asListing(dataOrThrow(await readPlatforms(client, { gogUsername, importPaths, withNotes: true }))),
  };
}

const gamesOfListing = (listing: PlatformListing) => listing.games;
const notesOfListing = (listing: PlatformListing) => listing.notes;

export function usePlatforms(gogUsername?: string | null, importPaths?: readonly string[] | null) {
  const client = useCoreClient();
  return useQuery({ ...platformsQuery(client, gogUsername, importPaths), select: gamesOfListing });
}

/**
 * The notes of the same read as usePlatforms (one request serves both): a
 * GOG name that is wrong or private, an export file that cannot be read, a
 * source that timed out.
 */
export function usePlatformNotes(gogUsername?: string | null, importPaths?: readonly string[] | null) {
  const client = useCoreClient();
  return useQuery({ ...platformsQuery(client, gogUsername, importPaths), select: notesOfListing });
}

export function useAchievements(appid?: number | null) {
  const client = useCoreClient();
  return useQuery({
    queryKey: queryKeys.achievements(appid),
    queryFn: async () => dataOrThrow(await client.game_achievements({ appid: appid as number })),
    enabled: isPositiveAppid(appid),
  });
}

/** Every cached game's achievement counts; asked for only once `enabled`. */
export function useAchievementOverview(enabled = true) {
  const client = useCoreClient();
  return useQuery({
    queryKey: queryKeys.achievementOverview,
    queryFn: async () => dataOrThrow(await client.achievement_overview()),
    enabled,
  });
}

export function useBadges(appid?: number | null) {
  const client = useCoreClient();
  return useQuery({
    queryKey: queryKeys.badges(appid),
    queryFn: async () => dataOrThrow(await client.game_badges({ appid: appid as number })),
    enabled: isPositiveAppid(appid),
  });
}

/** Which library the wall shows (the account's licences, or this machine's games). */
export function useLibrarySources() {
  const client = useCoreClient();
  return useQuery({ queryKey: queryKeys.librarySources, queryFn: async () => dataOrThrow(await client.library_sources()) });
}

export function useSteamAccounts() {
  const client = useCoreClient();
  return useQuery({ queryKey: queryKeys.steamAccounts, queryFn: async () => dataOrThrow(await client.steam_accounts()) });
}

export function useScreenshots(appid?: number | null) {
  const client = useCoreClient();
  return useQuery({
    queryKey: queryKeys.screenshots(appid),
    queryFn: async () => dataOrThrow(await client.screenshots({ appid: appid as number })),
    enabled: isPositiveAppid(appid),
  });
}

/** Steam's library folders and the other launchers' install folders, with their drives; asked for only once `enabled`. */
export function useStorage(enabled = true) {
  const client = useCoreClient();
  return useQuery({ queryKey: queryKeys.storage, queryFn: async () => dataOrThrow(await client.storage()), enabled });
}

export function useSettings() {
  const client = useCoreClient();
  return useQuery(settingsQuery(client));
}

/**
 * Chooses the Steam account the readers follow (null: the one last signed
 * in). Everything read from Steam is read again afterwards, since the
 * library, collections, achievements and screenshots all follow the account.
 */
export function useChooseSteamAccount() {
  const client = useCoreClient();
  const cache = useQueryClient();
  return useMutation({
    mutationFn: async (steamAccount: string | null) => dataOrThrow(await client.update_settings({ steamAccount })),
    onSuccess: async (settings: Settings) => {
      cache.setQueryData(queryKeys.settings, settings);
      await cache.invalidateQueries({ queryKey: ["steam"] });
    },
  });
}
