import { QueryClientProvider } from "@tanstack/react-query";
import { renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it } from "vitest";
import { fakeClient } from "@/test/fakeClient";
import { CoreClientProvider } from "./CoreClientContext";
import { errorCodeOf } from "./errors";
import { prefetchStartData, queryKeys, useAchievements, useBadges, useLibrary, usePlatforms } from "./hooks";
import { createQueryClient } from "./queryClient";

function setup(client: ReturnType<typeof fakeClient>) {
  const cache = createQueryClient();
  // Keep the one retry of the defaults, without its back-off delay.
  cache.setDefaultOptions({ queries: { ...cache.getDefaultOptions().queries, retryDelay: 0 } });
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={cache}>
      <CoreClientProvider client={client}>{children}</CoreClientProvider>
    </QueryClientProvider>
  );
  return { cache, wrapper };
}

describe("query defaults", () => {
  it("keep results fresh for 30 s, retry once and ignore window focus", () => {
    expect(createQueryClient().getDefaultOptions().queries).toMatchObject({
      staleTime: 30000,
      retry: 1,
      refetchOnWindowFocus: false,
    });
  });
});

describe("query keys", () => {
  it.each([
    [queryKeys.platforms(undefined, undefined), ["platforms", "", ""]],
    [queryKeys.platforms("me", ["/a.json", "/b.json"]), ["platforms", "me", '["/a.json","/b.json"]']],
    [queryKeys.platforms("me", []), ["platforms", "me", ""]],
    [queryKeys.achievements(undefined), ["steam", "achievements", 0]],
    [queryKeys.badges(570), ["steam", "badges", 570]],
  ])("%j", (key, expected) => {
    expect(key).toEqual(expected);
  });

  it("keeps a path holding a bar apart from two paths", () => {
    expect(queryKeys.platforms("", ["a|b"])).not.toEqual(queryKeys.platforms("", ["a", "b"]));
  });
});

describe("hooks", () => {
  it("find the start-up prefetch in flight instead of asking again", async () => {
    const asked: string[] = [];
    const answer =
      <T,>(name: string, data: T) =>
      async () => {
        asked.push(name);
        return { ok: true as const, data };
      };
    const client = fakeClient({
      core_info: answer("core_info", { version: "1", stage: "S1" }),
      steam_root: answer("steam_root", { path: "/steam", source: "env", markers: { score: 1, markers: [] } }),
      library: answer("library", [] as never[]),
      settings: answer("settings", { steamRoot: null, favourites: [], hidden: [], theme: null, steamAccount: null }),
    });
    const { cache, wrapper } = setup(client);
    prefetchStartData(cache, client);
    expect(asked).toEqual(["core_info", "steam_root", "library", "settings"]);
    const { result } = renderHook(() => useLibrary(), { wrapper });
    await waitFor(() => expect(result.current.data).toEqual([]));
    expect(client.library).toHaveBeenCalledTimes(1);
  });

  it("share one cached library between users of the key", async () => {
    const client = fakeClient({ library: async () => ({ ok: true, data: [] }) });
    const { wrapper } = setup(client);
    const first = renderHook(() => useLibrary(), { wrapper });
    await waitFor(() => expect(first.result.current.data).toEqual([]));
    const second = renderHook(() => useLibrary(), { wrapper });
    expect(second.result.current.data).toEqual([]);
    expect(client.library).toHaveBeenCalledTimes(1);
  });

  it("retry a failure once and then expose the thrown code", async () => {
    const client = fakeClient({
      library: async () => ({ ok: false, error: { code: "steam_root_not_found", detail: "没有 Steam" } }),
    });
    const { wrapper } = setup(client);
    const { result } = renderHook(() => useLibrary(), { wrapper });
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(client.library).toHaveBeenCalledTimes(2);
    expect(errorCodeOf(result.current.error)).toBe("steam_root_not_found");
    expect(result.current.error?.message).toBe("没有 Steam");
  });

  it.each([
    ["undefined", undefined],
    ["0", 0],
    ["a negative id", -3],
  ])("do not ask for achievements or badges with %s", async (_name, appid) => {
    const client = fakeClient();
    const { wrapper } = setup(client);
    const achievements = renderHook(() => useAchievements(appid), { wrapper });
    renderHook(() => useBadges(appid), { wrapper });
    expect(achievements.result.current.fetchStatus).toBe("idle");
    expect(client.game_achievements).not.toHaveBeenCalled();
    expect(client.game_badges).not.toHaveBeenCalled();
  });

  it("ask for achievements of a positive appid", async () => {
    const report = { appid: 570, available: false, total: 0, unlocked: null, progressAvailable: false, accountId: null, items: [], note: null };
    const client = fakeClient({ game_achievements: async () => ({ ok: true, data: report }) });
    const { wrapper } = setup(client);
    const { result } = renderHook(() => useAchievements(570), { wrapper });
    await waitFor(() => expect(result.current.data).toEqual(report));
    expect(client.game_achievements).toHaveBeenCalledWith({ appid: 570 });
  });

  it("keep a separate platforms entry for every user name and path list", async () => {
    const client = fakeClient({
      platforms: async () => ({ ok: true, data: [] }),
      import_platforms: async () => ({ ok: true, data: [] }),
    });
    const { wrapper, cache } = setup(client);
    const { rerender, result } = renderHook(({ name, paths }) => usePlatforms(name, paths), {
      wrapper,
      initialProps: { name: "me" as string | undefined, paths: undefined as string[] | undefined },
    });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    rerender({ name: "me", paths: ["/a.json"] });
    await waitFor(() => expect(client.import_platforms).toHaveBeenCalledTimes(1));
    expect(client.platforms.mock.calls.map(([args]) => args)).toEqual([{ gogUsername: "me", withNotes: true }]);
    expect(client.import_platforms.mock.calls.map(([args]) => args)).toEqual([
      { paths: ["/a.json"], gogUsername: "me", withNotes: true },
    ]);
    expect(cache.getQueryCache().findAll({ queryKey: ["platforms"] }).map((q) => q.queryKey)).toEqual([
      ["platforms", "me", ""],
      ["platforms", "me", '["/a.json"]'],
    ]);
  });
});
