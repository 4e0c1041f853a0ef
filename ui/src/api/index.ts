// The page's API: the command list and the client over the page's one
// transport, the query hooks, the types of the commands' answers, and the
// host's own operations (the windows' dialogs, the browser mode's presence).
export * from "./types";

export { inDesktopWindow } from "./windowHost";
export type { WindowHost } from "./windowHost";
export {
  createCommandClient,
  startPresenceOutsideShell,
  coreClient,
  updaterHost,
  useUpdaterAvailable,
} from "./client";
export { expectRestart, useRestartExpected } from "./restart";
export type { CoreClient } from "./client";
export { CoreClientProvider, useCoreClient } from "./CoreClientContext";
export { errorCodeOf, errorHint, errorTextOf, isLastingFailure } from "./errors";
export { usePageHost } from "./pageHost";

export { chooseFiles } from "./fileDialog";

export { queryClient, createQueryClient } from "./queryClient";
export {
  prefetchStartData,
  useCoreInfo,
  useSteamRoot,
  useCollections,
  useLibrary,
  usePlatforms,
  usePlatformNotes,
  useAchievements,
  useAchievementOverview,
  useBadges,
  useLibrarySources,
  useSteamAccounts,
  useScreenshots,
  useStorage,
  useSettings,
  useChooseSteamAccount,
} from "./hooks";
export { useSteamNames } from "./steamNames";
export { launcherLabel, opensItsPage, useLaunchGame } from "./launch";
export { pagePresence, setPagePresence, usePresenceState } from "./presence";
export type { PagePresence, PresenceState } from "./presence";
export { isPrivatePicturePath, setPictureLoaderForTesting, usePrivatePicture } from "./privatePicture";
