// The page's API: the command list and the client over the page's one
// transport, the query hooks, the types of the commands' answers, and the
// host's own operations (the windows' dialogs, the browser mode's presence).
export * from "./types";
export { commands, commandNames, isCommandName } from "./commands";
export type { AppidArgs, ArgsOf, CommandName, ImportPlatformsArgs, NoArgs, PlatformsArgs, ResultOf, UpdateChannelArgs } from "./commands";
export { windowHost, inDesktopWindow, TEST_HOST_GLOBAL } from "./windowHost";
export type { WindowHost, Unlisten, HostEvent, OpenFileDialogOptions, MessageOptions } from "./windowHost";
export { toCommandError } from "./commandError";
export {
  createCommandClient,
  selectCoreClient,
  startPresenceOutsideShell,
  coreClient,
  setCoreClientForTesting,
  updaterHost,
  useUpdaterAvailable,
} from "./client";
export { expectRestart, useRestartExpected } from "./restart";
export type { CoreClient, CommandClientOptions, InvokeFn } from "./client";
export { CoreClientProvider, useCoreClient } from "./CoreClientContext";
export { CoreQueryError, dataOrThrow, errorCodeOf, errorHint, errorTextOf } from "./errors";
export { pageHostOf, usePageHost } from "./pageHost";
export type { PageHost } from "./pageHost";
export { chooseFiles } from "./fileDialog";
export type { FileChoice } from "./fileDialog";
export { queryClient, createQueryClient } from "./queryClient";
export {
  queryKeys,
  prefetchStartData,
  readPlatforms,
  useCoreInfo,
  useSteamRoot,
  useCollections,
  useLibrary,
  usePlatforms,
  usePlatformNotes,
  useAchievements,
  useAchievementOverview,
  useBadges,
} from "./hooks";
export { fetchSteamNames, useSteamNames, resolveSteamNames, steamIdsOf, STEAM_NAMES_BATCH } from "./steamNames";
export { launcherLabel, launchNotice, opensItsPage, useLaunchGame } from "./launch";
export { pagePresence, setPagePresence, startPagePresence, usePresenceState } from "./presence";
export type { PagePresence, PresenceState } from "./presence";
