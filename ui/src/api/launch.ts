// Starting a game through its launcher (launch_game): the page names the game
// and the action, the native side builds the address. A launcher can take
// seconds to appear, so every answer becomes a short notice the page shows.
import { useCallback } from "react";
import type { CoreResult, LaunchAction, LaunchAnswer, LaunchRequest } from "./types";
import { useCoreClient } from "./CoreClientContext";

const HANDLER_NAMES: Record<string, string> = {
  steam: "Steam",
  epic: "Epic 启动器",
  heroic: "Heroic",
};

/** The notice after launch_game answered: who took over, or why nothing happened. */
function launchNotice(action: LaunchAction, result: CoreResult<LaunchAnswer>): string {
  if (!result.ok) return result.error.detail !== "" ? result.error.detail : "没能交给启动器";
  const handler = result.data.handler;
  if (handler === "files") return "已打开安装目录";
  if (handler === "browser") return "已打开商店页";
  const name = HANDLER_NAMES[handler] ?? handler;
  return action === "install" ? `已交给 ${name} 安装` : `已交给 ${name} 启动`;
}

/** A function that runs launch_game and answers the notice to show. */
export function useLaunchGame(): (request: LaunchRequest) => Promise<string> {
  const client = useCoreClient();
  return useCallback(
    async (request: LaunchRequest) => launchNotice(request.action, await client.launch_game(request)),
    [client],
  );
}
