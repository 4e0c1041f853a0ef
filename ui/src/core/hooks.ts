import { useQuery } from "@tanstack/react-query";
import { useCoreClient } from "./CoreClientContext";
import { dataOrThrow } from "./errors";

export const queryKeys = {
  coreInfo: ["core", "info"] as const,
  steamRoot: ["steam", "root"] as const,
  collections: ["steam", "collections"] as const,
  library: ["steam", "library"] as const,
  platforms: (gogUsername?: string | null, importPaths?: readonly string[] | null) =>
    ["platforms", gogUsername ?? "", (importPaths ?? []).join("|")] as const,
  achievements: (appid?: number | null) => ["steam", "achievements", appid ?? 0] as const,
  badges: (appid?: number | null) => ["steam", "badges", appid ?? 0] as const,
};

function isPositiveAppid(appid: number | null | undefined): appid is number {
  return typeof appid === "number" && appid > 0;
}

export function useCoreInfo() {
  const client = useCoreClient();
  return useQuery({ queryKey: queryKeys.coreInfo, queryFn: async () => dataOrThrow(await client.coreInfo()) });
}

export function useSteamRoot() {
  const client = useCoreClient();
  return useQuery({ queryKey: queryKeys.steamRoot, queryFn: async () => dataOrThrow(await client.steamRoot()) });
}

export function useCollections() {
  const client = useCoreClient();
  return useQuery({ queryKey: queryKeys.collections, queryFn: async () => dataOrThrow(await client.collections()) });
}

export function useLibrary() {
  const client = useCoreClient();
  return useQuery({ queryKey: queryKeys.library, queryFn: async () => dataOrThrow(await client.library()) });
}

export function usePlatforms(gogUsername?: string | null, importPaths?: readonly string[] | null) {
  const client = useCoreClient();
  return useQuery({
    queryKey: queryKeys.platforms(gogUsername, importPaths),
    queryFn: async () => dataOrThrow(await client.platforms({ gogUsername, importPaths })),
  });
}

export function useAchievements(appid?: number | null) {
  const client = useCoreClient();
  return useQuery({
    queryKey: queryKeys.achievements(appid),
    queryFn: async () => dataOrThrow(await client.achievements(appid as number)),
    enabled: isPositiveAppid(appid),
  });
}

export function useBadges(appid?: number | null) {
  const client = useCoreClient();
  return useQuery({
    queryKey: queryKeys.badges(appid),
    queryFn: async () => dataOrThrow(await client.badges(appid as number)),
    enabled: isPositiveAppid(appid),
  });
}
