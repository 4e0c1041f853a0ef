// The facts about a library game that several pages state, each decided in
// one place so that the wall, the dialog and the Overview never disagree.
import type { InstallState, SteamGame } from "@/api/types";

/** The type of a game the user added to Steam from outside the store. */
const SHORTCUT_TYPE = "shortcut";

/** Whether a record is a non-Steam game the user added to Steam (a shortcut). */
export function isShortcut(game: Pick<SteamGame, "appType">): boolean {
  return game.appType === SHORTCUT_TYPE;
}

/**
 * What counts as a game: the type "game" in any case, a non-Steam game added
 * to Steam, or no type at all (the app-information cache did not know the
 * app). Tools, soundtracks, DLC and software do not count.
 */
export function isGameType(appType: string | null | undefined): boolean {
  if (appType == null || appType === "") return true;
  const type = appType.toLowerCase();
  return type === "game" || type === SHORTCUT_TYPE;
}

/** The games of a library, as every count and the wall's default view take them. */
export function gamesOf<G extends Pick<SteamGame, "appType">>(library: readonly G[]): G[] {
  return library.filter((game) => isGameType(game.appType));
}

export interface CountedGames<G> {
  /** The games a count counts: games (gamesOf) the user has not hidden. */
  games: G[];
  /** Games left out because they are hidden, for the note beside a number. */
  hidden: number;
}

/**
 * The one rule of every count of library games (the Overview's cards and
 * blocks, the wall's default view): tools, soundtracks and other apps out,
 * hidden games (the page's marks and Steam's) out and counted apart.
 */
export function countedGames<G extends Pick<SteamGame, "appid" | "appType">>(
  library: readonly G[],
  hidden: ReadonlySet<number>,
): CountedGames<G> {
  const games: G[] = [];
  let hiddenCount = 0;
  for (const game of gamesOf(library)) {
    if (hidden.has(game.appid)) hiddenCount++;
    else games.push(game);
  }
  return { games, hidden: hiddenCount };
}

const APP_TYPES: Record<string, string> = {
  game: "游戏",
  application: "软件",
  tool: "工具",
  music: "原声",
  dlc: "DLC",
  demo: "试玩版",
  video: "视频",
  series: "剧集",
  episode: "剧集",
  config: "配置",
  beta: "测试版",
  hardware: "硬件",
  advertising: "广告",
  mod: "模组",
  plugin: "插件",
  driver: "驱动",
  media: "媒体",
  guide: "指南",
  shortcut: "非 Steam 游戏",
};

/** The app type in Chinese ("Tool" → "工具"); a type we do not know is shown as it came. */
export function appTypeLabel(appType: string): string {
  return APP_TYPES[appType.toLowerCase()] ?? appType;
}

/**
 * The install state of a record. Servers that predate `installState` only
 * say `installed`; their installed games count as plainly installed.
 */
export function installStateOf(game: Pick<SteamGame, "installed" | "installState">): InstallState | null {
  if (game.installState != null) return game.installState;
  return game.installed === true ? "installed" : null;
}

const INSTALL_LABELS: Record<InstallState, string> = {
  installed: "已装",
  updateRequired: "需要更新",
  downloading: "下载中",
  paused: "已暂停",
  queued: "排队中",
};

/** The poster's state badge ("已装", "需要更新", "下载中", "已暂停", "排队中"), or null. */
export function installLabel(game: Pick<SteamGame, "installed" | "installState">): string | null {
  const state = installStateOf(game);
  return state === null ? null : INSTALL_LABELS[state];
}

/** The dialog's "安装状态" line in words. */
export function installStateText(game: Pick<SteamGame, "installed" | "installState">): string | null {
  const state = installStateOf(game);
  if (state === "installed") return "已安装";
  if (state === "updateRequired") return "已安装，需要更新";
  if (state === "downloading") return "下载中（未装完）";
  if (state === "paused") return "下载已暂停（未装完）";
  if (state === "queued") return "排队等待下载（未装完）";
  return game.installed === false ? "未安装" : null;
}

/** Whether "开始游戏" applies (else "安装"): the game is installed, or its client only needs to update it. */
export function canPlay(game: { installed: boolean | null; installState?: string | null }): boolean {
  const state = game.installState;
  if (state === "installed" || state === "updateRequired") return true;
  if (typeof state === "string") return false;
  return game.installed === true;
}
