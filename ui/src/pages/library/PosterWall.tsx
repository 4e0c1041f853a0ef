import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { Search } from "lucide-react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { copyText, openExternal, type SteamGame, storeUrl } from "@/core";
import { Button, useUiStore } from "@/shell";
import { GameDialog, type DialogTab } from "@/features/gameDialog";
import { GameMenu } from "./GameMenu";
import {
  columnsFor,
  filterGames,
  pinyinIndex,
  sortGames,
  wallLayout,
  type WallLayout,
  type WallSort,
} from "./libraryView";
import { copyableName, type MenuItemId } from "./menuItems";
import { PosterCard } from "./PosterCard";
import { Toast } from "./Toast";

export interface PosterWallProps {
  games: SteamGame[];
  /** A plain click or Enter on a poster; without it the game dialog opens at its detail tab. */
  onSelect?: (game: SteamGame) => void;
  /** Shown when the library itself is empty (not when only the filters exclude every game). */
  emptyHint?: string;
}

interface MenuRequest {
  game: SteamGame;
  x: number;
  y: number;
}

interface DialogRequest {
  game: SteamGame;
  tab: DialogTab;
}

const OVERSCAN_ROWS = 3;

/** Width of the content box: the client width less the horizontal padding. */
function innerWidthOf(element: HTMLElement): number {
  const style = getComputedStyle(element);
  const padding = (parseFloat(style.paddingLeft) || 0) + (parseFloat(style.paddingRight) || 0);
  return Math.max(0, element.clientWidth - padding);
}

/**
 * The searchable, sortable poster grid. Only the rows in view plus a few above
 * and below exist in the document, so tens of thousands of games stay smooth.
 */
export function PosterWall({ games, onSelect, emptyHint }: PosterWallProps) {
  const [search, setSearch] = useState("");
  const [installedOnly, setInstalledOnly] = useState(false);
  const [gamesOnly, setGamesOnly] = useState(true);
  const [sort, setSort] = useState<WallSort>("playtime");
  const [menu, setMenu] = useState<MenuRequest | null>(null);
  const [dialog, setDialog] = useState<DialogRequest | null>(null);
  const [toast, setToast] = useState<{ text: string; serial: number } | null>(null);
  const density = useUiStore((state) => state.density);
  const chineseNames = useUiStore((state) => state.chineseNames);
  const setChineseNames = useUiStore((state) => state.setChineseNames);
  const layout = wallLayout(density);

  // The pinyin of the Chinese names is worked out once per library, and only
  // while Chinese names are on.
  const pinyin = useMemo(() => (chineseNames ? pinyinIndex(games) : undefined), [games, chineseNames]);
  const shown = useMemo(
    () => sortGames(filterGames(games, { search, installedOnly, gamesOnly, chineseNames, pinyin }), sort, chineseNames),
    [games, search, installedOnly, gamesOnly, sort, chineseNames, pinyin],
  );

  const clearFilters = useCallback(() => {
    setSearch("");
    setInstalledOnly(false);
    setGamesOnly(false);
  }, []);

  // A plain click or Enter on a poster opens the game at its detail tab,
  // unless the caller wants the selection for itself.
  const selectGame = useCallback(
    (game: SteamGame) => {
      if (onSelect) onSelect(game);
      else setDialog({ game, tab: "detail" });
    },
    [onSelect],
  );

  const openMenu = useCallback((game: SteamGame, point: { x: number; y: number }) => {
    setDialog(null);
    setMenu({ game, x: point.x, y: point.y });
  }, []);

  const showToast = useCallback((text: string) => {
    setToast((previous) => ({ text, serial: (previous?.serial ?? 0) + 1 }));
  }, []);

  const runAction = useCallback(
    (id: MenuItemId, game: SteamGame) => {
      switch (id) {
        case "detail":
        case "achievements":
        case "badges":
          setDialog({ game, tab: id });
          break;
        case "store":
          void openExternal(storeUrl(game.appid));
          break;
        case "copyAppid":
          void copyText(String(game.appid)).then((ok) => showToast(ok ? "已复制" : "复制失败"));
          break;
        case "copyName": {
          const name = copyableName(game);
          if (name === "") break;
          void copyText(name).then((ok) => showToast(ok ? "已复制" : "复制失败"));
          break;
        }
      }
    },
    [showToast],
  );

  const closeMenu = useCallback(() => setMenu(null), []);
  const closeDialog = useCallback(() => setDialog(null), []);

  // Focus goes back to the poster of the game the dialog showed, however the
  // dialog was opened (click, menu, right-click), when that poster is drawn.
  const wallRef = useRef<HTMLDivElement>(null);
  const dialogAppid = dialog?.game.appid ?? null;
  const lastDialogAppid = useRef<number | null>(null);
  useEffect(() => {
    if (dialogAppid !== null) {
      lastDialogAppid.current = dialogAppid;
      return;
    }
    const appid = lastDialogAppid.current;
    lastDialogAppid.current = null;
    if (appid === null) return;
    const poster = wallRef.current?.querySelector<HTMLElement>(`[data-appid="${appid}"] > button`);
    poster?.focus();
  }, [dialogAppid]);

  return (
    <div ref={wallRef} className="flex min-h-0 flex-1 flex-col">
      <div className="flex flex-wrap items-center gap-3 border-b border-line px-6 py-3">
        <label className="relative min-w-[220px] max-w-[420px] flex-1">
          <Search
            size={16}
            aria-hidden="true"
            className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-ink-faint"
          />
          <input
            type="search"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder="搜索游戏名或 appid"
            aria-label="搜索游戏名或 appid"
            className="w-full rounded-md border border-line bg-panel py-2 pl-8 pr-3 text-base text-ink outline-none placeholder:text-ink-faint focus:border-acc-line"
          />
        </label>
        <label className="flex items-center gap-2 text-sm text-ink-dim">
          <input
            type="checkbox"
            checked={installedOnly}
            onChange={(event) => setInstalledOnly(event.target.checked)}
            className="accent-acc"
          />
          只看已安装
        </label>
        <label className="flex items-center gap-2 text-sm text-ink-dim">
          <input
            type="checkbox"
            checked={gamesOnly}
            onChange={(event) => setGamesOnly(event.target.checked)}
            className="accent-acc"
          />
          只看游戏
        </label>
        <label className="flex items-center gap-2 text-sm text-ink-dim" title="卡片显示中文名，并可按拼音或首字母搜索">
          <input
            type="checkbox"
            checked={chineseNames}
            onChange={(event) => setChineseNames(event.target.checked)}
            className="accent-acc"
          />
          中文名
        </label>
        <div className="flex items-center gap-1" role="group" aria-label="排序">
          {(
            [
              ["playtime", "按时长"],
              ["name", "按名称"],
            ] as const
          ).map(([key, label]) => (
            <button
              key={key}
              type="button"
              aria-pressed={sort === key}
              onClick={() => setSort(key)}
              className={`rounded-md px-2 py-1 text-xs ${
                sort === key ? "bg-acc-soft text-acc" : "text-ink-faint hover:bg-panel-2"
              }`}
            >
              {label}
            </button>
          ))}
        </div>
        <div className="ml-auto flex items-center">
          <span className="pr-3 text-2xs text-ink-faint">右键封面看成就 / 徽章</span>
          <span className="text-sm text-ink-faint" data-testid="wall-count">
            {shown.length} 款
          </span>
        </div>
      </div>

      {games.length === 0 ? (
        <div className="py-10 text-center text-ink-dim">{emptyHint ?? "没有匹配的游戏"}</div>
      ) : shown.length === 0 ? (
        <div className="flex flex-col items-center gap-3 py-10 text-center text-ink-dim">
          <span>没有匹配的游戏</span>
          <Button variant="outline" size="sm" onClick={clearFilters}>
            清除筛选
          </Button>
        </div>
      ) : (
        <PosterGrid games={shown} layout={layout} onSelect={selectGame} onMenu={openMenu} />
      )}

      {menu ? <GameMenu game={menu.game} x={menu.x} y={menu.y} onClose={closeMenu} onAction={runAction} /> : null}
      {dialog ? <GameDialog game={dialog.game} tab={dialog.tab} onClose={closeDialog} /> : null}
      {toast && toast.text !== "" ? <Toast key={toast.serial} text={toast.text} onDone={() => setToast(null)} /> : null}
    </div>
  );
}

interface PosterGridProps {
  games: SteamGame[];
  layout: WallLayout;
  onSelect?: (game: SteamGame) => void;
  onMenu: (game: SteamGame, point: { x: number; y: number }) => void;
}

/**
 * The virtualized rows. Kept apart from the toolbar so that scrolling, which
 * re-renders on every frame, touches only the rows.
 */
const PosterGrid = memo(function PosterGrid({ games, layout, onSelect, onMenu }: PosterGridProps) {
  const [width, setWidth] = useState(0);
  const scrollRef = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    setWidth(innerWidthOf(element));
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setWidth(innerWidthOf(element)));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const columns = useMemo(() => columnsFor(width, layout), [width, layout]);
  const rows = Math.ceil(games.length / columns);

  const virtualizer = useVirtualizer({
    count: rows,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => layout.estimatedRowHeight,
    gap: layout.gap,
    overscan: OVERSCAN_ROWS,
  });

  // A new density changes every row's height: drop the old measurements.
  useEffect(() => {
    virtualizer.measure();
  }, [layout, virtualizer]);

  return (
    <div ref={scrollRef} className="min-h-0 flex-1 overflow-y-auto px-6 py-4" data-testid="poster-scroll">
      <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((row) => (
          <PosterRow
            key={row.key}
            index={row.index}
            start={row.start}
            games={games}
            columns={columns}
            layout={layout}
            measure={virtualizer.measureElement}
            onSelect={onSelect}
            onMenu={onMenu}
          />
        ))}
      </div>
    </div>
  );
});

interface PosterRowProps {
  index: number;
  start: number;
  games: SteamGame[];
  columns: number;
  layout: WallLayout;
  measure: (element: Element | null) => void;
  onSelect?: (game: SteamGame) => void;
  onMenu: (game: SteamGame, point: { x: number; y: number }) => void;
}

// Scrolling re-renders the grid on every frame; a row whose place and games
// did not change is skipped.
const PosterRow = memo(function PosterRow({ index, start, games, columns, layout, measure, onSelect, onMenu }: PosterRowProps) {
  const first = index * columns;
  return (
    <div
      data-index={index}
      ref={measure}
      className="absolute left-0 top-0 grid w-full [contain:layout_style]"
      style={{
        transform: `translateY(${start}px)`,
        gridTemplateColumns: `repeat(${columns}, ${layout.cardWidth}px)`,
        gap: layout.gap,
      }}
    >
      {games.slice(first, first + columns).map((game) => (
        <PosterCard key={game.appid} game={game} onSelect={onSelect} onMenu={onMenu} layout={layout} />
      ))}
    </div>
  );
});
