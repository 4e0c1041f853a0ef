// Helpers several pages share: formats, game rules, covers, links, stored
// form values. They may use the API (api/), never a page.
export { coverCandidates, coverSources, CoverImage, forgetCoverFailures, placeholderGradient } from "./CoverImage";
export { localCoverUrl } from "./localCover";
export type { CoverImageProps } from "./CoverImage";
export { formatHours, formatLocalDate, formatLocalTime, formatWholeHours, formatSize, formatUnlockTime, percentOf } from "./format";
export { openExternal, storeUrl } from "./links";
export { platformLabel } from "./platformLabels";
export { countByLauncher, type LauncherCount } from "./launcherCounts";
export { copyText } from "./clipboard";
export { appTypeLabel, canPlay, countedGames, gamesOf, installLabel, installStateOf, installStateText, isGameType } from "./gameRules";
export { GOG_USERNAME_KEY, readGogUsername, storeGogUsername } from "./gogUsername";
export { IMPORT_PATHS_KEY, readImportPaths, storeImportPaths } from "./importPaths";
export { editionFreeTitle, isOnSteam, platformCards, steamMatchOf } from "./platformCards";
export type { PlatformCard, SteamMatchKind } from "./platformCards";
export type { CountedGames } from "./gameRules";
