// The page's data layer: the client over either transport, the query hooks
// and the helpers several pages share.
export * from "./types";
export { getBridge, isDesktopShell, BRIDGE_GLOBAL } from "./bridge";
export type { ZfBridge, Unlisten, BridgeEvent, OpenFileDialogOptions, MessageOptions } from "./bridge";
export { toCommandError } from "./commandError";
export {
  createBridgeClient,
  createHttpClient,
  selectCoreClient,
  startPresenceOutsideShell,
  coreClient,
  setCoreClientForTesting,
  platformsPath,
  launchPath,
  updaterBridge,
  useUpdaterAvailable,
} from "./client";
export { expectRestart, useRestartExpected } from "./restart";
export type { CoreClient, BridgeClientOptions, HttpClientOptions, InvokeFn } from "./client";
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
export { useSteamNames, resolveSteamNames, steamIdsOf, STEAM_NAMES_BATCH } from "./steamNames";
export { coverCandidates, coverSources, CoverImage, forgetCoverFailures, placeholderGradient } from "./CoverImage";
export { localCoverUrl } from "./localCover";
export type { CoverImageProps } from "./CoverImage";
export { formatHours, formatLocalDate, formatLocalTime, formatWholeHours, formatSize, formatUnlockTime, percentOf } from "./format";
export { openExternal, storeUrl } from "./links";
export { launchNotice, useLaunchGame } from "./launch";
export { platformLabel } from "./platformLabels";
export { copyText } from "./clipboard";
export { pagePresence, setPagePresence, startPagePresence, usePresenceState } from "./presence";
export type { PagePresence, PresenceState } from "./presence";
export { appTypeLabel, gamesOf, installLabel, installStateOf, installStateText, isGameType, isShortcut, SHORTCUT_TYPE } from "./gameRules";
export {
  chineseSupportText,
  DECK_LABELS,
  deckLabel,
  featuresOf,
  genresOf,
  hasChinese,
  hasFacts,
  makersOf,
  ownedNeverInstalled,
  releaseDateOf,
  releaseDateText,
  releaseYearOf,
  reviewPercentOf,
} from "./gameFacts";
export { GOG_USERNAME_KEY, readGogUsername, storeGogUsername } from "./gogUsername";
export { IMPORT_PATHS_KEY, readImportPaths, storeImportPaths } from "./importPaths";
export { screenshotPath, setPictureLoaderForTesting, usePrivatePicture, SCREENSHOTS_PATH } from "./privatePicture";
export type { PictureLoader, PictureState } from "./privatePicture";
