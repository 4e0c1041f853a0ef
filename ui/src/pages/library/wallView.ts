// The wall's view state: search, filters, sort and the open game dialog, kept
// in the address (see app/searchState). Views built on the wall (a
// collection, favourites) spread `wallSearchFields` into their own schema.
import { useMemo } from "react";
import type { DialogTab } from "@/features/gameDialog";
import { choiceField, flagField, idField, textField, transient, useSearchState, type SearchSchema } from "@/app";
import type { WallSort } from "./libraryView";

export interface WallView {
  /** The committed search text ("q"). */
  q: string;
  /** "只看已安装". */
  installed: boolean;
  /** "只看游戏", on by default. */
  games: boolean;
  sort: WallSort;
  /** The appid whose dialog is open, or null. */
  game: number | null;
  tab: DialogTab;
  /** "只看收藏". */
  fav: boolean;
  /** "显示隐藏": hidden games stay on the wall. */
  hidden: boolean;
  /** The id of the collection the wall is limited to, or empty. */
  collection: string;
}

const WALL_SORTS: readonly WallSort[] = ["playtime", "name", "lastPlayed", "size", "install"];
const DIALOG_TABS: readonly DialogTab[] = ["detail", "achievements", "badges"];

const wallSearchFields: SearchSchema<WallView> = {
  q: textField(),
  installed: flagField(false),
  games: flagField(true),
  sort: choiceField(WALL_SORTS, "playtime"),
  game: transient(idField()),
  tab: transient(choiceField(DIALOG_TABS, "detail")),
  fav: flagField(false),
  hidden: flagField(false),
  collection: textField(),
};

/** The filters "清除筛选" turns back to their defaults; the sort, "显示隐藏" and the collection stay. */
const FILTER_KEYS = ["q", "installed", "games", "fav"] as const;

/** The wall's filters at their defaults, as the schema gives them. */
function defaultFilters<S extends WallView>(schema: SearchSchema<S>): Partial<S> {
  const patch: Partial<Record<keyof WallView, unknown>> = {};
  for (const key of FILTER_KEYS) patch[key] = schema[key].defaultValue;
  return patch as Partial<S>;
}

/** Marks the history entry a dialog was opened on, so that closing it can go Back. */
interface DialogEntry {
  zfDialog: true;
}

function isDialogEntry(value: unknown): value is DialogEntry {
  return typeof value === "object" && value !== null && (value as Partial<DialogEntry>).zfDialog === true;
}

export interface WallViewControls<S extends WallView = WallView> {
  view: S;
  /** Changes any fields of the view, the extending schema's included. */
  update(patch: Partial<S>): void;
  setSearch(q: string): void;
  setInstalledOnly(on: boolean): void;
  setGamesOnly(on: boolean): void;
  setSort(sort: WallSort): void;
  clearFilters(): void;
  openDialog(appid: number, tab: DialogTab): void;
  setDialogTab(tab: DialogTab): void;
  closeDialog(): void;
}

/**
 * The wall's view state and its changes. Opening a dialog adds a history
 * entry, so Back closes it; everything else replaces the current entry, so
 * typing does not fill the history. `schema` may extend `wallSearchFields`.
 */
export function useWallView<S extends WallView = WallView>(
  schema: SearchSchema<S> = wallSearchFields as SearchSchema<S>,
): WallViewControls<S> {
  const { state, update, back, entryState } = useSearchState(schema);
  const dialogEntry = isDialogEntry(entryState);
  return useMemo(
    () => ({
      view: state,
      update: (patch: Partial<S>) => update(patch),
      setSearch: (q) => update({ q } as Partial<S>),
      setInstalledOnly: (installed) => update({ installed } as Partial<S>),
      setGamesOnly: (games) => update({ games } as Partial<S>),
      setSort: (sort) => update({ sort } as Partial<S>),
      clearFilters: () => update(defaultFilters(schema)),
      openDialog: (game, tab) => {
        // A dialog opened over another one (from the menu) takes its place in
        // the history instead of stacking up.
        if (state.game !== null) update({ game, tab } as Partial<S>, { state: entryState });
        else update({ game, tab } as Partial<S>, { push: true, state: { zfDialog: true } satisfies DialogEntry });
      },
      setDialogTab: (tab) => update({ tab } as Partial<S>, { state: entryState }),
      closeDialog: () => {
        if (dialogEntry) back();
        else update({ game: null, tab: "detail" } as Partial<S>);
      },
    }),
    [schema, state, update, back, entryState, dialogEntry],
  );
}
