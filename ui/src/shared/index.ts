// Helpers several pages share: formats, game rules, covers, links, stored
// form values. They may use the API (api/), never a page.
export { CoverImage, coverFit, placeholderGradient } from "./CoverImage";
export { localCoverUrl, useCoverAccount } from "./localCover";
export type { CoverAccount } from "./localCover";
export { formatHours, formatLocalDate, formatLocalTime, formatWholeHours, formatSize, formatUnlockTime, percentOf } from "./format";
export { openExternal, storeUrl } from "./links";
export { platformLabel } from "./platformLabels";
export { countByLauncher } from "./launcherCounts";
export { copyText } from "./clipboard";
export { appTypeLabel, canPlay, countedGames, installLabel, installStateOf, installStateText, isGameType, isShortcut } from "./gameRules";
export {
  chineseSupportText,
  DECK_LABELS,
  deckLabel,
  featuresOf,
  genresOf,
  hasChinese,
  makersOf,
  ownedNeverInstalled,
  releaseDateOf,
  releaseDateText,
  releaseYearOf,
  reviewPercentOf,
} from "./gameFacts";
export { readGogUsername, storeGogUsername } from "./gogUsername";
export { readImportPaths, storeImportPaths } from "./importPaths";
export { isLauncherHidden, isOnSteam, platformCards, shownPlatformCards, steamMatchOf } from "./platformCards";
export type { PlatformCard } from "./platformCards";

