// The wall's view state: search, filters, sort and the open game dialog, kept
// in the address (see app/searchState). Views built on the wall (a
// collection, favourites) spread `wallSearchFields` into their own schema.
import { useMemo } from "react";
import type { DialogTab } from "@/features/gameDialog";
import { choiceField, flagField, idField, textField, transient, useSearchState, yearField, type SearchSchema } from "@/app";
import { DECK_CHOICES, REVIEW_CHOICES, type DeckChoice, type FactFilter, type ReviewChoice } from "./factFilter";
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
  /** "只看未安装". */
  uninstalled: boolean;
  /** A genre name, or empty. */
  genre: string;
  /** A feature name, or empty. */
  feature: string;
  /** Part of a developer's or publisher's name, or empty. */
  maker: string;
  /** "支持简体中文". */
  zh: boolean;
  deck: DeckChoice;
  /** The release year, or null. */
  year: number | null;
  /** The least share of positive reviews, or empty. */
  review: ReviewChoice;
  /** "拥有但从未安装". */
  never: boolean;
}

const WALL_SORTS: readonly WallSort[] = ["playtime", "name", "lastPlayed", "size", "install", "released", "review"];
const DIALOG_TABS: readonly DialogTab[] = ["detail", "achievements", "badges", "screenshots"];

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
  uninstalled: flagField(false),
  genre: textField(),
  feature: textField(),
  maker: textField(),
  zh: flagField(false),
  deck: choiceField(DECK_CHOICES, ""),
  year: yearField(),
  review: choiceField(REVIEW_CHOICES, ""),
  never: flagField(false),
};

/** The filters "清除筛选" turns back to their defaults; the sort, "显示隐藏" and the collection stay. */
const FILTER_KEYS = [
  "q",
  "installed",
  "games",
  "fav",
  "uninstalled",
  "genre",
  "feature",
  "maker",
  "zh",
  "deck",
  "year",
  "review",
  "never",
] as const;

/** Which address field holds each of the filters by what a game is. */
const FACT_FIELDS = {
  genre: "genre",
  feature: "feature",
  maker: "maker",
  chinese: "zh",
  deck: "deck",
  year: "year",
  review: "review",
  notInstalled: "uninstalled",
  neverInstalled: "never",
} as const satisfies { [K in keyof FactFilter]: keyof WallView };

/** The address's filters by what a game is, as factFilter.ts takes them. */
export function factFilterOf(view: WallView): FactFilter {
  const filter: Record<string, unknown> = {};
  for (const [key, field] of Object.entries(FACT_FIELDS)) filter[key] = view[field];
  return filter as unknown as FactFilter;
}

/** The address fields of a change to those filters. */
export function factPatchOf(patch: Partial<FactFilter>): Partial<WallView> {
  const view: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(patch)) view[FACT_FIELDS[key as keyof FactFilter]] = value;
  return view as Partial<WallView>;
}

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
  /** "只看已安装"; turns "只看未安装" off. */
  setInstalledOnly(on: boolean): void;
  /** "只看未安装"; turns "只看已安装" off. */
  setNotInstalledOnly(on: boolean): void;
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
      setInstalledOnly: (installed) => update({ installed, ...(installed ? { uninstalled: false } : {}) } as Partial<S>),
      setNotInstalledOnly: (uninstalled) => update({ uninstalled, ...(uninstalled ? { installed: false } : {}) } as Partial<S>),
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
