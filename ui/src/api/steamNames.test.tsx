import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { deferred, fakeClient } from "@/test/fakeClient";
import { CoreClientProvider } from "./CoreClientContext";
import { resolveSteamNames, STEAM_NAMES_RETRY_MS, steamIdsOf, usableNames, useSteamNames } from "./steamNames";
import type { SteamNameMap } from "./types";

const ids = (count: number, from = 1) => Array.from({ length: count }, (_, i) => (from + i) * 10);
const entriesOf = (list: (number | null)[]) => list.map((steamAppId) => ({ steamAppId }));
const namesFor = (batch: number[]): SteamNameMap => Object.fromEntries(batch.map((id) => [String(id), `game ${id}`]));

describe("steamIdsOf", () => {
  it("keeps each truthy id once in order of first appearance", () => {
    expect(steamIdsOf(entriesOf([30, null, 10, 0, 30, 20, 10]))).toEqual([30, 10, 20]);
  });
});

describe("usableNames", () => {
  it("keeps positive numeric keys with non-empty names", () => {
    const answer = { "10": "A", "0": "zero", "-5": "negative", abc: "text", "20": "", "30": "C" } as SteamNameMap;
    expect([...usableNames(answer)]).toEqual([
      [10, "A"],
      [30, "C"],
    ]);
  });
});

describe("resolveSteamNames", () => {
  it("asks in batches of 20, 20 and 5, one call at a time", async () => {
    const batches: number[][] = [];
    let inFlight = 0;
    const fetchNames = async (batch: number[]) => {
      inFlight += 1;
      expect(inFlight).toBe(1);
      batches.push(batch);
      await Promise.resolve();
      inFlight -= 1;
      return namesFor(batch);
    };
    const found = new Map<number, string>();
    await resolveSteamNames(ids(45), fetchNames, { cancelled: false }, (names) => names.forEach((v, k) => found.set(k, v)));
    expect(batches).toEqual([ids(20), ids(20, 21), ids(5, 41)]);
    expect(found.size).toBe(45);
  });

  it("drops an answer that arrives after cancellation and asks no further", async () => {
    const first = deferred<SteamNameMap>();
    const fetchNames = vi.fn(() => first.promise);
    const onNames = vi.fn();
    const flag = { cancelled: false };
    const run = resolveSteamNames(ids(45), fetchNames, flag, onNames);
    flag.cancelled = true;
    first.resolve(namesFor(ids(20)));
    await run;
    expect(fetchNames).toHaveBeenCalledTimes(1);
    expect(onNames).not.toHaveBeenCalled();
  });
});

/** A steam_names call answering what `names` gives for the batch; null stands for a failed call. */
function namesCall(names: (batch: number[]) => Promise<SteamNameMap | null>) {
  return async ({ ids: batch }: { ids: number[] }) => {
    const answer = await names(batch);
    if (answer === null) return { ok: false as const, error: { code: "network_error", detail: "x" } };
    return { ok: true as const, data: answer };
  };
}

describe("useSteamNames", () => {
  function wrapperWith(client: ReturnType<typeof fakeClient>) {
    return ({ children }: { children: ReactNode }) => <CoreClientProvider client={client}>{children}</CoreClientProvider>;
  }

  it("resolves 45 entries in three calls and merges the names", async () => {
    const client = fakeClient({ steam_names: namesCall(async (batch) => namesFor([...batch])) });
    const { result } = renderHook(() => useSteamNames(entriesOf(ids(45))), { wrapper: wrapperWith(client) });
    await waitFor(() => expect(result.current.size).toBe(45));
    expect(client.steam_names.mock.calls.map(([args]) => args.ids)).toEqual([ids(20), ids(20, 21), ids(5, 41)]);
    expect(result.current.get(450)).toBe("game 450");
  });

  it("makes no call without Steam ids", () => {
    const client = fakeClient();
    renderHook(() => useSteamNames(entriesOf([null, 0])), { wrapper: wrapperWith(client) });
    expect(client.steam_names).not.toHaveBeenCalled();
  });

  it("cancels the earlier run when the shown entries change and keeps earlier names", async () => {
    const slow = deferred<SteamNameMap>();
    const client = fakeClient({
      steam_names: namesCall(async (batch) => (batch[0] === 20 ? slow.promise : namesFor([...batch]))),
    });
    const { result, rerender } = renderHook(({ list }) => useSteamNames(entriesOf(list)), {
      wrapper: wrapperWith(client),
      initialProps: { list: [10] },
    });
    await waitFor(() => expect(result.current.get(10)).toBe("game 10"));
    rerender({ list: [20] });
    rerender({ list: [30] });
    await waitFor(() => expect(result.current.get(30)).toBe("game 30"));
    await act(async () => slow.resolve({ "20": "late" }));
    expect(result.current.has(20)).toBe(false);
    expect(result.current.get(10)).toBe("game 10");
    expect(client.steam_names.mock.calls.map(([args]) => args.ids)).toEqual([[10], [20], [30]]);
  });

  it("asks only for ids not asked before when the shown entries move", async () => {
    const slow = deferred<SteamNameMap>();
    let holdForty = true;
    const client = fakeClient({
      steam_names: namesCall(async (batch) => {
        if (holdForty && batch.includes(40)) {
          holdForty = false;
          return slow.promise;
        }
        return namesFor([...batch]);
      }),
    });
    const { result, rerender } = renderHook(({ list }) => useSteamNames(entriesOf(list)), {
      wrapper: wrapperWith(client),
      initialProps: { list: [10, 20] },
    });
    await waitFor(() => expect(result.current.get(20)).toBe("game 20"));
    rerender({ list: [20, 30] });
    await waitFor(() => expect(result.current.get(30)).toBe("game 30"));
    rerender({ list: [10, 20, 30] });
    // 40's answer is dropped by moving on, so it is asked for again later.
    rerender({ list: [40] });
    rerender({ list: [30] });
    await act(async () => slow.resolve({ "40": "late" }));
    rerender({ list: [40, 50] });
    await waitFor(() => expect(result.current.get(50)).toBe("game 50"));
    expect(client.steam_names.mock.calls.map(([args]) => args.ids)).toEqual([[10, 20], [30], [40], [40, 50]]);
  });

  it("asks the ids of a failed call again later, not never", async () => {
    vi.useFakeTimers();
    try {
      let failing = 2;
      const client = fakeClient({
        steam_names: namesCall(async (batch) => {
          if (failing > 0) {
            failing -= 1;
            return null;
          }
          return namesFor([...batch]);
        }),
      });
      const batches = () => client.steam_names.mock.calls.map(([args]) => args.ids);
      const { result } = renderHook(() => useSteamNames(entriesOf(ids(25))), { wrapper: wrapperWith(client) });
      await act(() => vi.advanceTimersByTimeAsync(0));
      // The failed call ends the run; nothing more is sent until the wait is over.
      expect(batches()).toEqual([ids(20)]);
      await act(() => vi.advanceTimersByTimeAsync(STEAM_NAMES_RETRY_MS));
      expect(batches()).toEqual([ids(20), ids(20)]);
      // The second failure waits twice as long.
      await act(() => vi.advanceTimersByTimeAsync(2 * STEAM_NAMES_RETRY_MS - 1));
      expect(batches()).toHaveLength(2);
      await act(() => vi.advanceTimersByTimeAsync(1));
      expect(batches()).toEqual([ids(20), ids(20), ids(20), ids(5, 21)]);
      expect(result.current.size).toBe(25);
    } finally {
      vi.useRealTimers();
    }
  });
});
