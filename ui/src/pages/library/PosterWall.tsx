import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from "react";
import { Dices, Star, X } from "lucide-react";
import { type SteamGame, useCollections } from "@/api";
import { copyText, openExternal, storeUrl } from "@/shared";
import { Button, useUiStore, VirtualGrid, type SearchSchema, Toast } from "@/app";
import { GameDialog, type DialogTab } from "@/features/gameDialog";
import { GameMenu } from "./GameMenu";
import { prepareSearch, searchOver, sortGames, wallLayout } from "./libraryView";
import { GameActions, useAllMarks, useGameActionRunner, useNotice } from "@/features/gameActions";
import { copyableName, type MenuItemId } from "./menuItems";
import { applyMarks, findCollection, hasRandomCandidate, pickRandom, randomCandidates, sortByExtraKey } from "./organise";
import { PosterCard } from "./PosterCard";
import { WallToolbar } from "./WallToolbar";
import { useWallView, type WallView } from "./wallView";

export interface PosterWallProps<S extends WallView = WallView> {
  games: SteamGame[];
  /** A plain click or Enter on a poster; without it the game dialog opens at its detail tab. */
  onSelect?: (game: SteamGame) => void;
  /** Shown when the library itself is empty (not when only the filters exclude every game). */
  emptyHint?: string;
  /** The view's address schema, when a page extends the wall's own. */
  schema?: SearchSchema<S>;
}

interface MenuRequest {
  game: SteamGame;
  x: number;
  y: number;
}

/**
 * The searchable, sortable poster grid with its menu and dialog. What the
 * user chose (search, filters, sort, the open dialog) lives in the address;
 * the list is sorted once per sort and filtered from the sorted list, the
 * filter following the typing at React's deferred pace so that keystrokes
 * are never held up by a long library.
 */
export function PosterWall<S extends WallView = WallView>({ games, onSelect, emptyHint, schema }: PosterWallProps<S>) {
  const wall = useWallView(schema);
  const { view } = wall;
  const [menu, setMenu] = useState<MenuRequest | null>(null);
  const density = useUiStore((state) => state.density);
  const chineseNames = useUiStore((state) => state.chineseNames);
  const layout = wallLayout(density);

  // The search texts (pinyin included) are made in slices after the list
  // arrives, so that the first keystroke finds them ready.
  useEffect(() => prepareSearch(games), [games]);

  // Hidden games, favourites and the collection decide what the wall may
  // show at all; the search, check boxes, counts and random pick see only that.
  // Steam's own favourite and hidden collections count as marked too.
  const marks = useAllMarks();
  const hiddenIds = useMemo(() => [...marks.anyHidden], [marks.anyHidden]);
  const collections = useCollections();
  const collection = view.collection === "" ? null : findCollection(collections.data, view.collection);
  const visible = useMemo(
    () =>
      applyMarks(games, {
        favourites: marks.anyFavourite,
        hidden: marks.anyHidden,
        favouritesOnly: view.fav,
        showHidden: view.hidden,
        collection: view.collection === "" ? null : new Set(collection?.appids ?? []),
      }),
    [games, marks, view.fav, view.hidden, view.collection, collection],
  );

  const search = useDeferredValue(view.q);
  const sorted = useMemo(
    () =>
      view.sort === "playtime" || view.sort === "name"
        ? sortGames(visible, view.sort, chineseNames)
        : sortByExtraKey(visible, view.sort, chineseNames),
    [visible, view.sort, chineseNames],
  );
  // One search function per sorted list and check boxes: while typing, each
  // search looks through the result of the one it adds to.
  const searchSorted = useMemo(
    () => searchOver(sorted, { installedOnly: view.installed, gamesOnly: view.games }),
    [sorted, view.installed, view.games],
  );
  const shown = useMemo(() => searchSorted(search), [searchSorted, search]);
  const resetKey = `${search}\u0001${view.sort}\u0001${view.installed}\u0001${view.games}\u0001${view.fav}\u0001${view.hidden}\u0001${view.collection}`;

  const dialogGame = useMemo(
    () => (view.game === null ? null : (games.find((game) => game.appid === view.game) ?? null)),
    [games, view.game],
  );

  const { openDialog } = wall;
  // A plain click or Enter on a poster opens the game at its detail tab,
  // unless the caller wants the selection for itself.
  const selectGame = useCallback(
    (game: SteamGame) => {
      if (onSelect) onSelect(game);
      else openDialog(game.appid, "detail");
    },
    [onSelect, openDialog],
  );

  const openMenu = useCallback((game: SteamGame, point: { x: number; y: number }) => {
    setMenu({ game, x: point.x, y: point.y });
  }, []);

  // Opening the menu closes any open dialog.
  const { closeDialog } = wall;
  useEffect(() => {
    if (menu !== null && view.game !== null) closeDialog();
  }, [menu, view.game, closeDialog]);

  const { notice: toast, show: showToast, clear: clearToast } = useNotice();
  const runGameAction = useGameActionRunner(showToast);
  const runAction = useCallback(
    (id: MenuItemId, game: SteamGame) => {
      switch (id) {
        case "play":
        case "install":
        case "folder":
        case "favourite":
        case "hide":
          runGameAction(id, game);
          break;
        case "detail":
        case "achievements":
        case "badges":
          openDialog(game.appid, id satisfies DialogTab);
          break;
        case "store":
          void openExternal(storeUrl(game.appid));
          break;
        case "copyAppid":
          void copyText(String(game.appid)).then((ok) => showToast(ok ? "已复制" : "复制失败"));
          break;
        case "copyName": {
          const name = copyableName(game, chineseNames);
          if (name === "") break;
          void copyText(name).then((ok) => showToast(ok ? "已复制" : "复制失败"));
          break;
        }
      }
    },
    [showToast, openDialog, chineseNames, runGameAction],
  );

  // "随机一款" picks among the games shown, but never a hidden one, not even
  // while "显示隐藏" keeps them on the wall.
  const canPick = useMemo(() => hasRandomCandidate(shown, hiddenIds), [shown, hiddenIds]);
  const pickOne = useCallback(() => {
    const game = pickRandom(randomCandidates(shown, hiddenIds));
    if (game !== null) openDialog(game.appid, "detail");
  }, [shown, hiddenIds, openDialog]);

  const closeMenu = useCallback(() => setMenu(null), []);

  // Focus goes back to the poster of the game the dialog showed, however the
  // dialog was opened (click, menu, right-click), when that poster is drawn.
  const wallRef = useRef<HTMLDivElement>(null);
  const dialogAppid = dialogGame?.appid ?? null;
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

  const renderPoster = useCallback(
    (game: SteamGame) => <PosterCard game={game} onSelect={selectGame} onMenu={openMenu} layout={layout} />,
    [selectGame, openMenu, layout],
  );

  const query = view.q.trim();
  return (
    // data-search: the search the drawn list was filtered with (measurements
    // watch it to see when a keystroke's list is on screen).
    <div ref={wallRef} className="flex min-h-0 flex-1 flex-col" data-search={search}>
      <WallToolbar
        search={view.q}
        onSearch={wall.setSearch}
        installedOnly={view.installed}
        onInstalledOnly={wall.setInstalledOnly}
        gamesOnly={view.games}
        onGamesOnly={wall.setGamesOnly}
        sort={view.sort}
        onSort={wall.setSort}
        count={shown.length}
      >
        <Check checked={view.fav} onChange={(fav) => wall.update({ fav } as Partial<S>)} icon>
          只看收藏
        </Check>
        <Check checked={view.hidden} onChange={(hidden) => wall.update({ hidden } as Partial<S>)}>
          显示隐藏
        </Check>
        <Button variant="outline" size="sm" onClick={pickOne} disabled={!canPick} title="从当前筛选结果里随机挑一款（不含隐藏的游戏）">
          <Dices size={16} aria-hidden="true" />
          随机一款
        </Button>
        {view.collection !== "" ? (
          <CollectionChip
            name={collection?.name ?? null}
            count={collection ? visible.length : null}
            dynamic={collection?.dynamic === true}
            onClear={() => wall.update({ collection: "" } as Partial<S>)}
          />
        ) : null}
      </WallToolbar>

      {games.length === 0 ? (
        <div className="py-10 text-center text-ink-dim">{emptyHint ?? "没有匹配的游戏"}</div>
      ) : shown.length === 0 ? (
        <div className="flex flex-col items-center gap-3 py-10 text-center text-ink-dim">
          <span>{query === "" ? "没有匹配的游戏" : `没有找到与「${query}」匹配的游戏`}</span>
          {query !== "" ? <span className="text-sm">已查游戏名、中文名（含拼音与首字母）和 appid</span> : null}
          <Button variant="outline" size="sm" onClick={wall.clearFilters}>
            清除筛选
          </Button>
        </div>
      ) : (
        <VirtualGrid
          items={shown}
          layout={layout}
          itemKey={appidOf}
          renderItem={renderPoster}
          resetKey={resetKey}
          label="游戏海报墙"
          testId="poster-scroll"
        />
      )}

      {menu ? <GameMenu game={menu.game} x={menu.x} y={menu.y} onClose={closeMenu} onAction={runAction} /> : null}
      {dialogGame ? (
        <GameDialog
          game={dialogGame}
          tab={view.tab}
          onTabChange={wall.setDialogTab}
          onClose={closeDialog}
          actions={<GameActions game={dialogGame} onAction={runAction} />}
        />
      ) : null}
      {toast && toast.text !== "" ? <Toast key={toast.serial} text={toast.text} onDone={clearToast} /> : null}
    </div>
  );
}

const appidOf = (game: SteamGame) => game.appid;

function Check({ checked, onChange, icon, children }: { checked: boolean; onChange: (on: boolean) => void; icon?: boolean; children: string }) {
  return (
    <label className="flex items-center gap-2 text-sm text-ink-dim">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} className="accent-acc" />
      {icon ? <Star size={14} aria-hidden="true" /> : null}
      {children}
    </label>
  );
}

/**
 * The collection the wall is limited to, with its size, and the way back to
 * the whole library. A dynamic collection's members are computed by Steam
 * from its filters; the wall shows the members the file lists.
 */
function CollectionChip({ name, count, dynamic, onClear }: { name: string | null; count: number | null; dynamic: boolean; onClear: () => void }) {
  return (
    <div className="flex items-center gap-2 rounded-md border border-acc-line bg-acc-soft px-2 py-1 text-sm text-ink" data-testid="collection-view">
      <span>
        分类夹：{name ?? "（未找到）"}
        {count !== null ? ` · ${count} 款` : ""}
      </span>
      {dynamic ? (
        <span className="text-2xs text-ink-dim" title="动态分类夹的成员由 Steam 按筛选条件计算，这里只显示分类文件里列出的成员">
          动态：成员由 Steam 计算，这里显示文件列出的
        </span>
      ) : null}
      <button type="button" onClick={onClear} aria-label="退出分类夹视图" className="rounded-sm p-0.5 text-ink-dim hover:text-ink">
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
