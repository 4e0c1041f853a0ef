import { useCallback, useState } from "react";
import { Download, EyeOff, FolderOpen, Play, Star } from "lucide-react";
import { useLaunchGame, type SteamGame } from "@/api";
import { Button } from "@/app";
import { useMarksStore } from "./marks";
import { useSteamMarks } from "./steamMarks";
import { canPlay, isShortcut } from "@/shared";

export type GameActionId = "play" | "install" | "folder" | "favourite" | "hide";

/**
 * What the dialog's buttons and the menu's matching items do, the same
 * wherever a game dialog opens: start, install and the folder go through
 * launch_game and end in a notice; the star and "隐藏" change the marks.
 */
export function useGameActionRunner(notify: (text: string) => void): (id: GameActionId, game: SteamGame) => void {
  const launch = useLaunchGame();
  const toggleFavourite = useMarksStore((state) => state.toggleFavourite);
  const toggleHidden = useMarksStore((state) => state.toggleHidden);
  return useCallback(
    (id: GameActionId, game: SteamGame) => {
      if (id === "favourite") toggleFavourite(game.appid);
      else if (id === "hide") toggleHidden(game.appid);
      else void launch({ appid: game.appid, action: id }).then(notify);
    },
    [launch, notify, toggleFavourite, toggleHidden],
  );
}

export interface Notice {
  text: string;
  /** Counts the notices, so that the same text shown twice restarts its timer. */
  serial: number;
}

/** The notice a page shows at its bottom (see Toast), and the way to show one. */
export function useNotice(): { notice: Notice | null; show: (text: string) => void; clear: () => void } {
  const [notice, setNotice] = useState<Notice | null>(null);
  const show = useCallback((text: string) => {
    setNotice((previous) => ({ text, serial: (previous?.serial ?? 0) + 1 }));
  }, []);
  const clear = useCallback(() => setNotice(null), []);
  return { notice, show, clear };
}

export interface GameActionsProps {
  game: SteamGame;
  onAction: (id: GameActionId, game: SteamGame) => void;
}

/** The game dialog's own buttons: start or install, the folder, the star and "隐藏". */
export function GameActions({ game, onAction }: GameActionsProps) {
  const favourite = useMarksStore((state) => state.favourites.includes(game.appid));
  const hidden = useMarksStore((state) => state.hidden.includes(game.appid));
  const playable = canPlay(game);
  return (
    <div className="flex shrink-0 flex-wrap items-center gap-2">
      {playable ? (
        <Button variant="solid" size="sm" onClick={() => onAction("play", game)}>
          <Play size={16} aria-hidden="true" />
          开始游戏
        </Button>
      ) : (
        <Button variant="solid" size="sm" onClick={() => onAction("install", game)}>
          <Download size={16} aria-hidden="true" />
          安装
        </Button>
      )}
      {/* Steam keeps no install folder of a game the user added to it. */}
      {game.installed === true && !isShortcut(game) ? (
        <Button variant="outline" size="sm" onClick={() => onAction("folder", game)}>
          <FolderOpen size={16} aria-hidden="true" />
          打开安装目录
        </Button>
      ) : null}
      <Button
        variant="outline"
        size="sm"
        aria-pressed={favourite}
        aria-label={favourite ? "取消收藏" : "收藏"}
        title={favourite ? "取消收藏" : "收藏"}
        onClick={() => onAction("favourite", game)}
      >
        <Star size={16} aria-hidden="true" className={favourite ? "fill-current text-acc" : undefined} />
      </Button>
      <Button variant="outline" size="sm" aria-pressed={hidden} onClick={() => onAction("hide", game)}>
        <EyeOff size={16} aria-hidden="true" />
        {hidden ? "取消隐藏" : "隐藏"}
      </Button>
      <SteamMarkBadges appid={game.appid} />
    </div>
  );
}

const STEAM_MARK_TITLE = "这是 Steam 自己的分类，只能在 Steam 里修改";

/** Steam's own marks of the game, which the page shows but cannot change. */
function SteamMarkBadges({ appid }: { appid: number }) {
  const steam = useSteamMarks();
  return (
    <>
      {steam.favourites.has(appid) ? (
        <span className="text-xs text-ink-faint" title={STEAM_MARK_TITLE}>
          Steam 里已收藏
        </span>
      ) : null}
      {steam.hidden.has(appid) ? (
        <span className="text-xs text-ink-faint" title={STEAM_MARK_TITLE}>
          Steam 里已隐藏
        </span>
      ) : null}
    </>
  );
}
