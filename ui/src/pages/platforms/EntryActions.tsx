import { useState, type ReactNode } from "react";
import { Download, ExternalLink, FolderOpen, Play } from "lucide-react";
import { launcherLabel, opensItsPage, useLaunchGame, useLibrary, type LaunchRequest, type PlatformGame } from "@/api";
import { canPlay, isOnSteam } from "@/shared";

// The stores whose page launch_game builds from a record of this computer's
// own sources (an Epic launcher or Legendary file, the shipped Xbox
// catalogue). The other stores' records (a GOG profile, the monthly list, an
// import) are not kept by the native side, so their page is the Steam one
// when the entry names a Steam appid.
const STORES_WITH_PAGES = new Set(["epic", "xbox"]);

/** The play button's text for a game a launcher installed here. */
function playLabel(installedBy: string): string {
  return opensItsPage(installedBy) ? `在 ${launcherLabel(installedBy)} 中打开` : "开始游戏";
}

const BUTTON = "inline-flex items-center gap-1 rounded-md border px-2 py-0.5 text-2xs text-ink-dim hover:bg-panel-2 hover:text-ink";

function ActionButton({ onClick, title, children }: { onClick: () => void; title?: string; children: ReactNode }) {
  return (
    <button type="button" className={BUTTON} onClick={onClick} title={title}>
      {children}
    </button>
  );
}

/**
 * "开始游戏" or "安装" of the Steam library game an entry matched, chosen by
 * that game's install state; nothing until the library is known.
 */
function SteamPlay({ appid, run }: { appid: number; run: (request: LaunchRequest) => void }) {
  const library = useLibrary();
  const game = library.data?.find((candidate) => candidate.appid === appid);
  if (!game) return null;
  return canPlay(game) ? (
    <ActionButton onClick={() => run({ appid, action: "play" })} title="交给 Steam">
      <Play size={12} aria-hidden="true" />
      开始游戏
    </ActionButton>
  ) : (
    <ActionButton onClick={() => run({ appid, action: "install" })} title="交给 Steam">
      <Download size={12} aria-hidden="true" />
      安装
    </ActionButton>
  );
}

/**
 * An entry's own actions through launch_game: "开始游戏" where a launcher
 * installed the game here, else the matched Steam game's "开始游戏" or
 * "安装"; and the store page. The answer shows under them.
 */
export function EntryActions({ entry }: { entry: PlatformGame }) {
  const launch = useLaunchGame();
  const [notice, setNotice] = useState("");
  const run = (request: LaunchRequest) => void launch(request).then(setNotice);
  const ownLauncher = entry.installedBy != null;
  const folder = entry.installDir != null && entry.installDir !== "";
  const steamAppid = entry.steamAppId != null && entry.steamAppId > 0 ? entry.steamAppId : null;
  // Only a certain match offers the Steam game: a likely one may be a sequel.
  const steamGame = !ownLauncher && isOnSteam(entry) && steamAppid !== null;
  const ownStore = STORES_WITH_PAGES.has(entry.source);
  const steamStore = !ownStore && steamAppid !== null && entry.steamMatch !== "likely";
  if (!ownLauncher && !steamGame && !ownStore && !steamStore && !folder) return null;
  return (
    <div className="flex flex-col gap-1">
      <div className="flex flex-wrap gap-1">
        {ownLauncher && entry.installedBy != null ? (
          <ActionButton
            onClick={() => run({ mediaKey: entry.mediaKey, action: "play" })}
            title={`交给 ${launcherLabel(entry.installedBy)}`}
          >
            <Play size={12} aria-hidden="true" />
            {playLabel(entry.installedBy)}
          </ActionButton>
        ) : null}
        {steamGame && steamAppid !== null ? <SteamPlay appid={steamAppid} run={run} /> : null}
        {ownStore ? (
          <ActionButton onClick={() => run({ mediaKey: entry.mediaKey, action: "store" })}>
            <ExternalLink size={12} aria-hidden="true" />
            商店页
          </ActionButton>
        ) : null}
        {steamStore && steamAppid !== null ? (
          <ActionButton onClick={() => run({ appid: steamAppid, action: "store" })}>
            <ExternalLink size={12} aria-hidden="true" />
            Steam 商店页
          </ActionButton>
        ) : null}
        {folder ? (
          <ActionButton onClick={() => run({ mediaKey: entry.mediaKey, action: "folder" })} title={entry.installDir ?? ""}>
            <FolderOpen size={12} aria-hidden="true" />
            安装目录
          </ActionButton>
        ) : null}
      </div>
      <span role="status" className="text-2xs text-ink-faint">
        {notice}
      </span>
    </div>
  );
}
