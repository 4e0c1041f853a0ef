import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { skipToken, useMutation, useMutationState, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import {
  expectRestart,
  inDesktopWindow,
  updaterHost,
  useCoreClient,
  type CoreClient,
  type CoreResult,
  type UpdateInfo,
  type UpdateProgress,
  type WindowHost,
} from "@/api";
import { UPDATE_PROGRESS_EVENT, isUpdateInfo, subscribe } from "./updateEvents";
import {
  channelArgument,
  channelFromVersion,
  isChannel,
  readStoredChannel,
  storeChannel,
  type InstallStage,
  type UpdateChannel,
} from "./updaterRules";

export interface Updater {
  channel: UpdateChannel;
  setChannel: (channel: UpdateChannel) => void;
  info: UpdateInfo | null;
  /** A check or an install is running. */
  busy: boolean;
  /** A check is running. */
  checking: boolean;
  /** The detail of the last failed check. */
  error: string | null;
  /** The download of the running or last install (app-wide). */
  progress: UpdateProgress | null;
  installStage: InstallStage | null;
  /** The detail of the last failed install. */
  installError: string | null;
  check: () => Promise<void>;
  install: (channel?: UpdateChannel) => Promise<void>;
}

// The checks are keyed by the channel argument sent ("auto" when none is), so
// that an answer about one channel never shows under another.
const CHECK_KEY = ["update", "check"] as const;
const checkKey = (argument: UpdateChannel | undefined) => [...CHECK_KEY, argument ?? "auto"] as const;
const VERSION_KEY = ["update", "version"] as const;
const INSTALL_KEY = ["update", "install"] as const;
// The progress of the running install, written by the install as its events
// arrive and read here; it is never fetched.
const PROGRESS_KEY = ["update", "progress"] as const;

const START: UpdateProgress = { downloaded: 0, total: null, percent: null, done: false };

/** The answer of check_update or install_update; a failure is thrown with its detail as the message. */
function updateInfoOrThrow(result: CoreResult<UpdateInfo>): UpdateInfo | null {
  if (!result.ok) throw new Error(result.error.detail);
  return isUpdateInfo(result.data) ? result.data : null;
}

function pageStorage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

async function checkUpdate(client: CoreClient, argument: UpdateChannel | undefined): Promise<UpdateInfo | null> {
  return updateInfoOrThrow(await client.check_update(argument ? { channel: argument } : {}));
}

/**
 * Runs install_update; the host carries its progress events. They count only
 * while it runs and land in the query cache, so leaving the page and coming
 * back shows the install still running with its progress.
 */
async function installUpdate(
  cache: QueryClient,
  client: CoreClient,
  host: WindowHost,
  channel: UpdateChannel | undefined,
): Promise<UpdateInfo | null> {
  let running = true;
  const unsubscribe = subscribe(host, UPDATE_PROGRESS_EVENT, (payload) => {
    if (running && payload !== null && typeof payload === "object") cache.setQueryData(PROGRESS_KEY, payload as UpdateProgress);
  });
  const result = await client.install_update(channel ? { channel } : {});
  // The progress is read once more either way: the download's last events
  // came just before the answer.
  await unsubscribe();
  running = false;
  const answer = updateInfoOrThrow(result);
  // The browser mode's program now ends and its new version opens a page.
  if (!inDesktopWindow()) expectRestart();
  return answer;
}

const STAGES = { pending: "running", success: "installed", error: "failed" } as const;

/**
 * The update panel's state over check_update and install_update, held by the
 * query cache: the check is a query the panel runs (once on entry, then on
 * request), the install a mutation whose state and progress outlive the page.
 * Outside the places that update themselves it stays idle.
 */
export function useUpdater(): Updater {
  const cache = useQueryClient();
  const client = useCoreClient();
  // Where the program updates itself, the host that carries the install's
  // progress and the running version; the commands go through the client.
  const [host] = useState(updaterHost);
  // The channel the user chose (stored), else null: the native side then
  // derives it from the running version.
  const [chosen, setChosen] = useState<UpdateChannel | null>(() => readStoredChannel(pageStorage()));
  const explicit = chosen !== null;

  const version = useQuery({
    queryKey: VERSION_KEY,
    queryFn: host?.version && !explicit ? async () => String(await host.version!()) : skipToken,
    retry: false,
    staleTime: Infinity,
  });

  const argument = channelArgument(undefined, chosen ?? "stable", explicit);
  const checkQuery = useQuery({
    queryKey: checkKey(argument),
    queryFn: host ? () => checkUpdate(client, argument) : skipToken,
    // Checks run only when asked for: on entry and by the button.
    enabled: false,
    retry: false,
    // Leaving the page drops the result.
    gcTime: 0,
  });
  const info = checkQuery.data ?? null;

  // What the panel shows: the channel the last check used, else the chosen
  // one, else the one the running version follows.
  let channel: UpdateChannel = chosen ?? (version.data !== undefined ? channelFromVersion(version.data) : "stable");
  if (info && isChannel(info.channel)) channel = info.channel;

  const { refetch } = checkQuery;
  const check = useCallback(async () => {
    if (!host) return;
    await refetch();
  }, [host, refetch]);

  // One automatic check on entering the page.
  const automaticCheckDone = useRef(false);
  useEffect(() => {
    if (!host || automaticCheckDone.current) return;
    automaticCheckDone.current = true;
    void check();
  }, [host, check]);

  const setChannel = useCallback(
    (next: UpdateChannel) => {
      storeChannel(pageStorage(), next);
      // A check still on its way is about the old choice: dropped with the rest.
      cache.removeQueries({ queryKey: CHECK_KEY });
      setChosen(next);
    },
    [cache],
  );

  const { mutateAsync } = useMutation({
    mutationKey: INSTALL_KEY,
    mutationFn: (requested: UpdateChannel | undefined) => installUpdate(cache, client, host as WindowHost, requested),
    // The installed version is what the panel then states, and an earlier
    // check's failure no longer applies.
    onSuccess: (answer) => {
      if (answer) cache.setQueryData(checkKey(argument), answer);
    },
    // "已安装" stays until the program restarts.
    gcTime: Infinity,
  });
  const installs = useMutationState({
    filters: { mutationKey: INSTALL_KEY },
    select: (mutation) => mutation.state,
  });
  const lastInstall = installs.length > 0 ? installs[installs.length - 1] : undefined;
  const installStage: InstallStage | null =
    lastInstall && lastInstall.status !== "idle" ? STAGES[lastInstall.status] : null;
  const installError = lastInstall?.status === "error" && lastInstall.error instanceof Error ? lastInstall.error.message : null;

  const progressQuery = useQuery<UpdateProgress | null>({
    queryKey: PROGRESS_KEY,
    queryFn: skipToken,
    staleTime: Infinity,
    gcTime: Infinity,
  });
  const progress = installStage === null ? null : (progressQuery.data ?? null);

  const install = useCallback(
    async (requested?: UpdateChannel) => {
      // A second press cannot start another install while one runs.
      if (!host || cache.isMutating({ mutationKey: INSTALL_KEY }) > 0) return;
      cache.setQueryData(PROGRESS_KEY, START);
      try {
        await mutateAsync(channelArgument(requested, channel, explicit));
      } catch {
        // The failure is shown from the mutation's state.
      }
    },
    [host, cache, mutateAsync, channel, explicit],
  );

  const checking = checkQuery.isFetching;
  // A check running again hides the failure of the previous one.
  const error = checkQuery.isError && !checking ? checkQuery.error.message : null;
  return useMemo(
    () => ({
      channel,
      setChannel,
      info,
      busy: checking || installStage === "running",
      checking,
      error,
      progress,
      installStage,
      installError,
      check,
      install,
    }),
    [channel, setChannel, info, checking, error, progress, installStage, installError, check, install],
  );
}
