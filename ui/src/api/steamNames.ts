import { useEffect, useRef, useState } from "react";
import type { CoreClient } from "./client";
import { useCoreClient } from "./CoreClientContext";
import type { PlatformGame, SteamNameMap } from "./types";

/** At most this many ids go into one steam_names call. */
const STEAM_NAMES_BATCH = 20;
/** After a failed call its ids are asked again this long later, then twice as long, up to the cap. */
export const STEAM_NAMES_RETRY_MS = 15_000;
const STEAM_NAMES_RETRY_CAP_MS = 240_000;

export interface CancelFlag {
  cancelled: boolean;
}

/**
 * One steam_names call: the names found, an empty map for an empty list
 * (no call made), and null when the call itself failed, so that its ids can
 * be asked again.
 */
export async function fetchSteamNames(client: CoreClient, ids: readonly number[]): Promise<SteamNameMap | null> {
  if (ids.length === 0) return {};
  const result = await client.steam_names({ ids: [...ids] });
  if (!result.ok) return null;
  const names: unknown = result.data;
  return names !== null && typeof names === "object" && !Array.isArray(names) ? (names as SteamNameMap) : {};
}

/** Each truthy steamAppId once, in order of first appearance. */
export function steamIdsOf(entries: readonly Pick<PlatformGame, "steamAppId">[]): number[] {
  const seen = new Set<number>();
  const ids: number[] = [];
  for (const entry of entries) {
    const id = entry.steamAppId;
    if (!id || seen.has(id)) continue;
    seen.add(id);
    ids.push(id);
  }
  return ids;
}

/** The usable entries of one answer: a positive numeric key and a non-empty name. */
export function usableNames(answer: SteamNameMap): Map<number, string> {
  const names = new Map<number, string>();
  for (const [key, name] of Object.entries(answer)) {
    const id = Number(key);
    if (id > 0 && typeof name === "string" && name !== "") names.set(id, name);
  }
  return names;
}

/** How a run ended: every batch answered, cancelled, or stopped by a failed call. */
export type RunEnd = "done" | "cancelled" | "failed";

/**
 * Asks for the names of ids in consecutive batches, one call at a time, and
 * hands every usable answer to onNames. A cancelled run stops before its next
 * batch and drops an answer that arrives after the cancellation; a failed
 * call (null) ends the run, since the next batch would most likely fail too.
 */
export async function resolveSteamNames(
  ids: readonly number[],
  fetchNames: (batch: number[]) => Promise<SteamNameMap | null>,
  flag: CancelFlag,
  onNames: (names: Map<number, string>) => void,
): Promise<RunEnd> {
  for (let start = 0; start < ids.length; start += STEAM_NAMES_BATCH) {
    if (flag.cancelled) return "cancelled";
    const answer = await fetchNames(ids.slice(start, start + STEAM_NAMES_BATCH));
    if (flag.cancelled) return "cancelled";
    if (answer === null) return "failed";
    const names = usableNames(answer);
    if (names.size > 0) onNames(names);
  }
  return "done";
}

/**
 * Steam names for the Steam appids of the entries shown, filled in the
 * background. Names only accumulate while the component lives, and an id is
 * asked for once: when the shown entries move (a scrolled list), only the ids
 * not asked for yet are sent. An id whose answer a cancellation dropped, or
 * whose call failed, counts as not asked: after a failure the ids still
 * missing are asked again a while later (STEAM_NAMES_RETRY_MS, doubling).
 */
export function useSteamNames(entries: readonly Pick<PlatformGame, "steamAppId">[]): ReadonlyMap<number, string> {
  const client = useCoreClient();
  const [names, setNames] = useState<ReadonlyMap<number, string>>(() => new Map());
  const asked = useRef(new Set<number>());
  const failures = useRef(0);
  // Bumped when a failed run's wait is over, which starts a new run.
  const [retry, setRetry] = useState(0);
  const trigger = steamIdsOf(entries).join(",");

  useEffect(() => {
    if (trigger === "") return;
    const ids = trigger
      .split(",")
      .map(Number)
      .filter((id) => !asked.current.has(id));
    if (ids.length === 0) return;
    const flag: CancelFlag = { cancelled: false };
    let wait: ReturnType<typeof setTimeout> | null = null;
    void resolveSteamNames(
      ids,
      async (batch) => {
        for (const id of batch) asked.current.add(id);
        const answer = await fetchSteamNames(client, batch);
        if (flag.cancelled || answer === null) for (const id of batch) asked.current.delete(id);
        return answer;
      },
      flag,
      (found) =>
        setNames((previous) => {
          const merged = new Map(previous);
          for (const [id, name] of found) merged.set(id, name);
          return merged;
        }),
    ).then((end) => {
      if (end === "done") failures.current = 0;
      if (end !== "failed" || flag.cancelled) return;
      const delay = Math.min(STEAM_NAMES_RETRY_CAP_MS, STEAM_NAMES_RETRY_MS * 2 ** failures.current);
      failures.current += 1;
      wait = setTimeout(() => setRetry((count) => count + 1), delay);
    });
    return () => {
      flag.cancelled = true;
      if (wait !== null) clearTimeout(wait);
    };
  }, [trigger, client, retry]);

  return names;
}
