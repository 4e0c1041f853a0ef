import { Download, EyeOff, FolderOpen, Play, Star } from "lucide-react";
import type { SteamGame } from "@/core";
import { Button } from "@/shell";
import { useMarksStore } from "./marks";
import { canPlay } from "./organise";

export type GameActionId = "play" | "install" | "folder" | "favourite" | "hide";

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
      {game.installed === true ? (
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
    </div>
  );
}
