import { memo, type KeyboardEvent, type MouseEvent } from "react";
import { Ellipsis } from "lucide-react";
import { type SteamGame } from "@/api";
import { appTypeLabel, CoverImage, formatWholeHours, installLabel, installStateOf } from "@/shared";
import { Badge, useUiStore } from "@/app";
import { COMFORTABLE_LAYOUT, fallbackLabel, isGameType, shownName, type WallLayout } from "./libraryView";

export interface PosterCardProps {
  game: SteamGame;
  onSelect?: (game: SteamGame) => void;
  onMenu: (game: SteamGame, point: { x: number; y: number }) => void;
  layout?: WallLayout;
}

function PosterCardImpl({ game, onSelect, onMenu, layout = COMFORTABLE_LAYOUT }: PosterCardProps) {
  const chineseNames = useUiStore((state) => state.chineseNames);
  const label = fallbackLabel(game, chineseNames);
  const typeBadge = game.appType != null && game.appType !== "" && !isGameType(game.appType);
  const stateLabel = installLabel(game);
  const stateTone = installStateOf(game) === "installed" ? "ok" : "warn";

  function openFromButton(event: MouseEvent<HTMLButtonElement>) {
    event.stopPropagation();
    const rect = event.currentTarget.getBoundingClientRect();
    onMenu(game, { x: rect.right, y: rect.bottom });
  }

  // The keyboard's menu key and Shift+F10 open the menu at the poster.
  function openFromKeyboard(event: KeyboardEvent<HTMLButtonElement>) {
    if (event.key !== "ContextMenu" && !(event.key === "F10" && event.shiftKey)) return;
    event.preventDefault();
    const rect = event.currentTarget.getBoundingClientRect();
    onMenu(game, { x: rect.left + rect.width / 2, y: rect.top + layout.coverHeight / 2 });
  }

  function openFromContextMenu(event: MouseEvent<HTMLDivElement>) {
    event.preventDefault();
    onMenu(game, { x: event.clientX, y: event.clientY });
  }

  return (
    <div className="group relative" style={{ width: layout.cardWidth }} onContextMenu={openFromContextMenu} data-appid={game.appid}>
      <button
        type="button"
        data-grid-focus
        onClick={() => onSelect?.(game)}
        onKeyDown={openFromKeyboard}
        className="block w-full overflow-hidden rounded-lg border border-line bg-panel text-left transition duration-(--zf-dur-fast) hover:-translate-y-0.5 hover:border-acc-line"
      >
        <div className="relative w-full bg-bg-2" style={{ height: layout.coverHeight }}>
          <CoverImage appid={game.appid} alt={shownName(game, chineseNames) ?? ""} className="h-full w-full object-cover" />
          {typeBadge ? (
            <span className="absolute bottom-2 left-2">
              <Badge>{appTypeLabel(game.appType ?? "")}</Badge>
            </span>
          ) : null}
          {stateLabel !== null ? (
            // The pill's tint lies over a panel, not over the picture, so
            // its text keeps its contrast on any cover.
            <span className="absolute right-2 top-2 rounded-full bg-panel">
              <Badge tone={stateTone}>{stateLabel}</Badge>
            </span>
          ) : null}
        </div>
        <div className="flex flex-col gap-1 p-2">
          <div className="truncate text-sm text-ink" title={label}>
            {label}
          </div>
          <div className="flex items-center justify-between text-2xs text-ink-dim">
            {game.playtimeMinutes == null ? (
              <span className="text-ink-faint" title="数据拿不到（未知 ≠ 0）">
                时长未知
              </span>
            ) : (
              <span>{formatWholeHours(game.playtimeMinutes)}</span>
            )}
            <span className="text-ink-faint">#{game.appid}</span>
          </div>
        </div>
      </button>
      <button
        type="button"
        aria-label={`${label} 的更多操作`}
        tabIndex={-1}
        onClick={openFromButton}
        className="absolute right-2 flex h-[26px] w-[26px] items-center justify-center rounded-md border border-line bg-bg-2/85 text-ink-dim opacity-0 transition-opacity duration-(--zf-dur-fast) hover:text-ink focus-visible:opacity-100 group-focus-within:opacity-100 focus-visible:backdrop-blur [@media(hover:hover)]:group-hover:opacity-100 [@media(hover:hover)]:group-hover:backdrop-blur"
        style={{ top: layout.coverHeight - 33 }}
      >
        <Ellipsis size={16} aria-hidden="true" />
      </button>
    </div>
  );
}

/** One poster of the wall: cover with badges, name, play time and the "more" button. */
export const PosterCard = memo(PosterCardImpl);
