// Result shapes of the native commands, as the client passes them through.
// Every key is always present; a value that is not available is null.

export interface CommandError {
  code: string;
  detail: string;
}

export type CoreResult<T> = { ok: true; data: T } | { ok: false; error: CommandError };

export interface CoreInfo {
  version: string;
  stage: string;
}

export interface SteamRootInfo {
  path: string;
  source: "env" | "platform" | string;
  markers: { score: number; markers: string[] };
}

export interface SteamGame {
  appid: number;
  name: string | null;
  nameZh: string | null;
  playtimeMinutes: number | null;
  lastPlayedAt: string | null;
  installed: boolean | null;
  coverUrl: string | null;
  steamOwned: boolean | null;
  appType: string | null;
  installDir: string | null;
  sizeOnDisk: number | null;
  /**
   * What the manifest's state flags say; null for games known only from
   * their play time. Missing from servers that predate it.
   */
  installState?: InstallState | null;
  // What the app-information cache says of the game. Missing from servers
  // that predate them; the page reads them through gameFacts.ts.
  /** True when only another account's licence (family sharing) covers the game; null without the licence cache. */
  familyShared?: boolean | null;
  /** Genre names as the Chinese store shows them ("动作"); an unknown id as "#<id>". */
  genres?: string[];
  /** Feature names ("Steam 成就", "完全支持控制器"). */
  features?: string[];
  developers?: string[];
  publishers?: string[];
  /** "YYYY-MM-DD" (UTC), or null. */
  releaseDate?: string | null;
  /** Share of positive reviews, 0–100, or null. */
  reviewPercent?: number | null;
  deckStatus?: DeckStatus | null;
  /** Simplified Chinese in the interface, the spoken audio and the subtitles; null when the app lists no languages. */
  chineseSupport?: ChineseSupport | null;
}

export type DeckStatus = "verified" | "playable" | "unsupported";

export interface ChineseSupport {
  interface: boolean;
  audio: boolean;
  subtitles: boolean;
}

/** Which library `library` lists: the account's licences when they were read, else this machine's games. */
export interface LibrarySources {
  /** The SteamID64 of the account read, or null. */
  account: string | null;
  licences: "read" | "missing" | "unreadable";
  ownedGames: number;
  packagesMissing: number;
  appsUnknown: number;
}

/** One account of Steam's login-users file. */
export interface SteamAccount {
  steamId: string;
  /** Null when the file names none; the page then shows the id. */
  personaName: string | null;
  mostRecent: boolean;
}

/**
 * One screenshot of a game. `file` and `thumbnail` are addresses on the
 * page's own origin under /v1/, fetched with the session's token like a
 * command (an <img> cannot send it).
 */
export interface Screenshot {
  file: string;
  thumbnail: string | null;
  width: number | null;
  height: number | null;
  /** ISO time, or null. */
  createdAt: string | null;
  caption: string | null;
}

export interface StorageFolder {
  path: string;
  /** The drive's size and free space; null when the folder could not be measured. */
  totalBytes: number | null;
  freeBytes: number | null;
  /** The installed games in this folder. */
  games: number[];
  gamesBytes: number | null;
}

/**
 * A folder holding the install folders of games one launcher installed here
 * (the folder directly above each game's own), on its drive.
 */
export interface LauncherStorageFolder {
  /** The launcher, as installedBy names it. */
  launcher: string;
  path: string;
  /** The drive's size and free space; null when the folder could not be measured. */
  totalBytes: number | null;
  freeBytes: number | null;
  /** The games' mediaKeys. */
  games: string[];
  /** The sizes the launcher records, summed. */
  gamesBytes: number;
  /** Games whose launcher records no size, not in gamesBytes. */
  gamesWithoutSize: number;
}

export interface StorageReport {
  folders: StorageFolder[];
  /** Older servers leave it out. */
  launcherFolders?: LauncherStorageFolder[];
  notes: string[];
}

export type InstallState = "installed" | "updateRequired" | "downloading" | "paused" | "queued";

export interface SteamCollection {
  id: string;
  name: string;
  native: boolean;
  dynamic: boolean;
  appids: number[];
  removed: number;
  updatedAt: number;
  filterSpec: unknown;
}

export interface AchievementItem {
  apiName: string;
  name: string;
  description: string;
  locale: string;
  hidden: boolean;
  iconUrl: string | null;
  iconGrayUrl: string | null;
  group: number;
  bit: number;
  unlocked: boolean | null;
  unlockTs: number | null;
}

export interface AchievementReport {
  appid: number;
  available: boolean;
  total: number;
  unlocked: number | null;
  progressAvailable: boolean;
  accountId: number | null;
  items: AchievementItem[];
  note: string | null;
}

/** Achievement counts of one game with an achievement cache. */
export interface AchievementSummary {
  appid: number;
  total: number;
  unlocked: number;
  locked: number;
  /** Achievements whose state the caches do not tell; never counted as locked. */
  unknown: number;
  /** The latest unlock time, Unix seconds. */
  lastUnlockAt: number | null;
}

export interface AchievementOverview {
  apps: AchievementSummary[];
  /** Definition caches that could not be read. */
  unreadable: number;
}

export interface BadgeReport {
  appid: number;
  hasCards: boolean | null;
  hasAchievements: boolean | null;
  achievementsTotal: number | null;
  categories: string[];
  cardsUrl: string;
  achievementsUrl: string;
  note: string | null;
}

export interface PlatformGame {
  mediaKey: string;
  source: string;
  sourceId: string;
  title: string;
  owned: boolean | null;
  playtimeMinutes: number | null;
  coverUrl: string | null;
  steamOwned: boolean | null;
  steamAppId: number | null;
  steamMatchName: string | null;
  /**
   * "exact": the title names the Steam game for certain; "likely": only a
   * part of it does (a sequel number or subtitle is left over), so it may be
   * another game of the series; null without a match. Older servers leave it out.
   */
  steamMatch?: "exact" | "likely" | null;
  /**
   * The launcher that installed the game on this computer: "epic", "legendary", "heroic", "gog" (GOG GALAXY),
   * "xbox", "battlenet", "amazon", "itch", "lutris", "ea", "ubisoft", or null.
   */
  installedBy?: string | null;
  /** When the game last ran ("YYYY-MM-DDTHH:MM:SSZ"), where its launcher keeps it. Older servers leave it out. */
  lastPlayedAt?: string | null;
  /** The install folder and its size in bytes as the launcher records them. */
  installDir?: string | null;
  sizeOnDisk?: number | null;
  /** The launcher's own categories or tags of the game (Lutris, GOG GALAXY); empty when none. Older servers leave it out. */
  tags?: string[];
  /** Whether the launcher keeps the game as a favourite or hidden; null where it keeps no such mark. */
  favorite?: boolean | null;
  hidden?: boolean | null;
  /** The launchers whose marks these are, as `installedBy` names them ("lutris", "gog"). */
  marksBy?: string[];
}

/** "screenshots" opens the folder of a Steam game's screenshots. */
export type LaunchAction = "play" | "install" | "store" | "folder" | "screenshots";

/**
 * What launch_game is asked: a Steam appid or another store's record, and the
 * action; or one of the folders the storage command listed (a Steam library
 * folder or a launcher's install folder), to be opened in the file manager.
 */
export type LaunchRequest =
  | { appid: number; action: LaunchAction }
  | { mediaKey: string; action: LaunchAction }
  | { libraryFolder: string; action: "folder" };

/** launch_game's answer: who took the address over. */
export interface LaunchAnswer {
  handler: "steam" | "epic" | "heroic" | "browser" | "files" | string;
}

/** Steam appid (decimal text) to the store's name. */
export type SteamNameMap = Record<string, string>;

export interface UpdateInfo {
  currentVersion: string;
  targetVersion: string | null;
  releaseDate: string | null;
  body: string | null;
  available: boolean;
  channel: string;
  notice: string | null;
}

export interface UpdateProgress {
  downloaded: number;
  total: number | null;
  percent: number | null;
  done: boolean;
}

export interface PlatformsQuery {
  gogUsername?: string | null;
  importPaths?: readonly string[] | null;
  /** Ask for the sources' notes beside the records. */
  withNotes?: boolean;
}

/** Whether a source's note only says what was read, or tells of something the user may act on. */
type PlatformNoteKind = "info" | "warning";

export interface PlatformNote {
  text: string;
  kind: PlatformNoteKind;
  /** The platform key of the records the note speaks of; null for a chosen file that gave none. */
  source: string | null;
}

/** The platform records with the notes of the sources: what each gave, or why it could not deliver. */
export interface PlatformListing {
  games: PlatformGame[];
  notes: PlatformNote[];
}

/** The native settings file's keys, each with its value or default. */
export interface Settings {
  steamRoot: string | null;
  /** "steam:<appid>" or a platform record's mediaKey. */
  favourites: string[];
  hidden: string[];
  theme: "dark" | "light" | "system" | null;
  /** The Steam account whose files are shown (a SteamID64); null: the account that logged in. */
  steamAccount: string | null;
}
