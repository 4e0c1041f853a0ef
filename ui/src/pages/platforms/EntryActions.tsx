import { useState } from "react";
import { ExternalLink, Play } from "lucide-react";
import { useLaunchGame, type PlatformGame } from "@/core";

// The stores whose page launch_game can open for an entry of this computer's
// sources; the others' entries (a profile, a monthly list, an import) have none.
const STORES_WITH_PAGES = new Set(["epic", "xbox"]);

/**
 * An entry's own actions through launch_game: "开始游戏" where a launcher
 * installed the game here, and the store page. The answer shows under them.
 */
export function EntryActions({ entry }: { entry: PlatformGame }) {
  const launch = useLaunchGame();
  const [notice, setNotice] = useState("");
  const playable = entry.installedBy != null;
  const hasStore = STORES_WITH_PAGES.has(entry.source);
  if (!playable && !hasStore) return null;
  const run = (action: "play" | "store") => void launch({ mediaKey: entry.mediaKey, action }).then(setNotice);
  const button = "inline-flex items-center gap-1 rounded-md border px-2 py-0.5 text-2xs text-ink-dim hover:bg-panel-2 hover:text-ink";
  return (
    <div className="flex flex-col gap-1">
      <div className="flex flex-wrap gap-1">
        {playable ? (
          <button type="button" className={button} onClick={() => run("play")}>
            <Play size={12} aria-hidden="true" />
            开始游戏
          </button>
        ) : null}
        {hasStore ? (
          <button type="button" className={button} onClick={() => run("store")}>
            <ExternalLink size={12} aria-hidden="true" />
            商店页
          </button>
        ) : null}
      </div>
      <span role="status" className="text-2xs text-ink-faint">
        {notice}
      </span>
    </div>
  );
}
