// Starting a game through its launcher (launch_game): the page names the game
// and the action, the native side builds the address. A launcher can take
// seconds to appear, so every answer becomes a short notice the page shows.
import { useCallback } from "react";
import type { CoreResult, LaunchAction, LaunchAnswer, LaunchRequest } from "./types";
import { useCoreClient } from "./CoreClientContext";

// How the pages name the launcher that installed a game (installedBy) and
// who took a launch over (launch_game's handler).
const LAUNCHER_LABELS: Record<string, string> = {
  steam: "Steam",
  epic: "Epic 启动器",
  legendary: "Legendary",
  heroic: "Heroic",
  gog: "GOG GALAXY",
  xbox: "Xbox 应用",
  battlenet: "Battle.net",
  amazon: "Amazon Games",
  itch: "itch",
  lutris: "Lutris",
  ea: "EA app",
  ubisoft: "Ubisoft Connect",
};

// Launchers whose address only opens the game's page in the launcher, so
// the page says "open in", never "start".
const OPENS_ITS_PAGE = new Set(["gog", "battlenet"]);

/** Whether a launcher's play address only opens the game's page in it. */
export function opensItsPage(launcher: string): boolean {
  return OPENS_ITS_PAGE.has(launcher);
}

/** The launcher's name; an unknown key as it is. */
export function launcherLabel(launcher: string): string {
  return Object.hasOwn(LAUNCHER_LABELS, launcher) ? LAUNCHER_LABELS[launcher] : launcher;
}

/** The notice after launch_game answered: who took over, or why nothing happened. */
function launchNotice(action: LaunchAction, result: CoreResult<LaunchAnswer>): string {
  if (!result.ok) return result.error.detail !== "" ? result.error.detail : "没能交给启动器";
  const handler = result.data.handler;
  if (handler === "files") return action === "screenshots" ? "已打开截图文件夹" : "已打开安装目录";
  if (handler === "browser") return "已打开商店页";
  const name = launcherLabel(handler);
  if (action === "install") return `已交给 ${name} 安装`;
  return opensItsPage(handler) ? `已在 ${name} 中打开` : `已交给 ${name} 启动`;
}

/** A function that runs launch_game and answers the notice to show. */
export function useLaunchGame(): (request: LaunchRequest) => Promise<string> {
  const client = useCoreClient();
  return useCallback(
    async (request: LaunchRequest) => {
      const result = await client.launch_game(request);
      if ("libraryFolder" in request && result.ok && result.data.handler === "files") return "已打开文件夹";
      return launchNotice(request.action, result);
    },
    [client],
  );
}
