// Searching, laying out, counting and labelling of the platform entries.
import { launcherLabel, type PlatformNote } from "@/api";
import type { GridLayout } from "@/app";
import { isLauncherHidden, platformLabel } from "@/shared";

/** Space between cards and between rows, px (--zf-space-3). */
const GRID_GAP = 12;
/**
 * Width of a card, px: beside the open sidebar, five fit a 1100 px window and
 * six a 1280 px one, as on the layout's large and extra-large breakpoints.
 */
const CARD_WIDTH = 150;
/** Height of a card below its 3:4 cover (badge, two title lines, status line, a store button), px. */
const CARD_TEXT_HEIGHT = 120;

/** The entries' grid: cards of one width, the virtualizer's first guess of a row with its gap. */
export const PLATFORM_LAYOUT: GridLayout = {
  cardWidth: CARD_WIDTH,
  gap: GRID_GAP,
  estimatedRowHeight: Math.round((CARD_WIDTH * 4) / 3) + CARD_TEXT_HEIGHT + GRID_GAP,
};

export interface PlatformEntry {
  title: string;
  source: string;
  mediaKey: string;
  steamAppId: number | null;
  steamMatchName?: string | null;
  steamMatch?: "exact" | "likely" | null;
  tags?: readonly string[];
  favorite?: boolean | null;
  hidden?: boolean | null;
  marksBy?: readonly string[];
}

// The Overview names the platforms too.
export { platformLabel };

/** The names of the Steam games an entry may be matched to, by appid: the name and the Chinese name. */
export type SteamNamesById = ReadonlyMap<number, readonly string[]>;

/** The names of library games by appid, both the name and the Chinese name where there is one. */
export function libraryNamesById(
  games: readonly { appid: number; name: string | null; nameZh: string | null }[],
): SteamNamesById {
  const names = new Map<number, string[]>();
  for (const game of games) {
    const known = [game.name, game.nameZh].filter((name): name is string => Boolean(name));
    if (known.length > 0) names.set(game.appid, known);
  }
  return names;
}

/** The texts a search looks in: the title, the platform's key and label, the launcher's tags, the matched Steam game's names. */
function searchTexts(entry: PlatformEntry, steamNames: SteamNamesById): string[] {
  const texts = [entry.title, entry.source, platformLabel(entry.source), ...(entry.tags ?? [])];
  if (entry.steamMatchName) texts.push(entry.steamMatchName);
  if (entry.steamAppId) texts.push(...(steamNames.get(entry.steamAppId) ?? []));
  return texts;
}

export interface PlatformFilter {
  search: string;
  /** A platform key, or "" for every platform. */
  source: string;
  /** A launcher's tag, or "" for any. */
  tag: string;
  /** "显示隐藏": the games a launcher hides stay in the list. */
  hidden: boolean;
}

type CardOf = { entry: PlatformEntry; editions: readonly PlatformEntry[] };

/**
 * The cards the list may show at all: those the launchers hide leave unless
 * "显示隐藏" is on. The counters and the tags see only these.
 */
export function visibleCards<C extends CardOf>(cards: readonly C[], showHidden: boolean): C[] {
  return showHidden ? cards.slice() : cards.filter((card) => !isLauncherHidden(card));
}

/**
 * The cards of the chosen platform and tag of which a record's title,
 * platform, tags or matched Steam name (English or Chinese) contains the
 * trimmed, lower-cased search text.
 */
export function filterPlatforms<C extends CardOf>(
  cards: readonly C[],
  { search, source, tag }: Pick<PlatformFilter, "search" | "source" | "tag">,
  steamNames: SteamNamesById = new Map(),
): C[] {
  const query = search.trim().toLowerCase();
  return cards.filter(
    (card) =>
      (source === "" || card.entry.source === source) &&
      (tag === "" || card.editions.some((entry) => entry.tags?.includes(tag) === true)) &&
      (query === "" ||
        card.editions.some((entry) => searchTexts(entry, steamNames).some((text) => text.toLowerCase().includes(query)))),
  );
}

export interface TagCount {
  tag: string;
  count: number;
}

/** Cards per launcher tag, in the order in which each tag first occurs. */
export function countByTag(cards: readonly CardOf[]): TagCount[] {
  const counts = new Map<string, number>();
  for (const card of cards) {
    const tags = new Set(card.editions.flatMap((entry) => entry.tags ?? []));
    for (const tag of tags) counts.set(tag, (counts.get(tag) ?? 0) + 1);
  }
  return Array.from(counts, ([tag, count]) => ({ tag, count }));
}

/** The launchers' names for a mark: "Lutris", "Lutris、GOG GALAXY"; "启动器" when the server did not say. */
function markedIn(entry: PlatformEntry): string {
  const names = (entry.marksBy ?? []).map(launcherLabel);
  return names.length > 0 ? names.join("、") : "启动器";
}

/**
 * The read-only marks the launchers keep of an entry, as the card shows them:
 * "Lutris 里已收藏", "GOG GALAXY 里已隐藏". Only the launcher can change them.
 */
export function launcherMarkTexts(entry: PlatformEntry): string[] {
  const texts: string[] = [];
  if (entry.favorite === true) texts.push(`${markedIn(entry)} 里已收藏`);
  if (entry.hidden === true) texts.push(`${markedIn(entry)} 里已隐藏`);
  return texts;
}

export interface SourceCount {
  source: string;
  count: number;
}

/** Cards per platform, in the order in which each platform first occurs. */
export function countBySource(cards: readonly { entry: PlatformEntry }[]): SourceCount[] {
  const counts = new Map<string, number>();
  for (const { entry } of cards) counts.set(entry.source, (counts.get(entry.source) ?? 0) + 1);
  return Array.from(counts, ([source, count]) => ({ source, count }));
}

/** A stable number 0–99 999 derived from a text, used to colour entries without a cover. */
export function mediaKeyHash(text: string): number {
  let hash = 0;
  for (let i = 0; i < text.length; i++) {
    hash = (Math.imul(hash, 31) + text.charCodeAt(i)) >>> 0;
  }
  return hash % 100_000;
}

/**
 * The Steam name when one is known, else the title, else "#" and the Steam
 * appid, else "未知". A likely match keeps its own title: the Steam game may
 * be another of its series.
 */
export function entryTitle(entry: PlatformEntry, steamNames: ReadonlyMap<number, string>): string {
  if (entry.steamMatch === "likely" && entry.title !== "") return entry.title;
  if (entry.steamAppId) {
    const known = steamNames.get(entry.steamAppId);
    if (known) return known;
  }
  if (entry.title !== "") return entry.title;
  if (entry.steamAppId != null) return `#${entry.steamAppId}`;
  return "未知";
}

/**
 * The paths typed into the import field: one a line, trimmed, without the
 * quotes a file manager's "copy as path" puts around them, empty lines and
 * repeats left out.
 */
export function parsePathList(text: string): string[] {
  const paths: string[] = [];
  for (const line of text.split(/\r?\n/)) {
    let path = line.trim();
    const quoted = /^(["'])(.*)\1$/.exec(path);
    if (quoted) path = (quoted[2] ?? "").trim();
    if (path !== "" && !paths.includes(path)) paths.push(path);
  }
  return paths;
}

/** The notes of one platform folded into one line: its entries and what its sources said. */
export interface NoteLine {
  /** A platform key, or null for the chosen files that gave no games. */
  source: string | null;
  label: string;
  /** The platform's cards, or for the files that gave nothing the number of such files. */
  count: number;
  notes: PlatformNote[];
  warning: boolean;
}

// The note of a missing Steam folder speaks of Steam, which has no entries here.
function lineLabel(source: string | null): string {
  if (source === null) return "导入的文件";
  return source === "steam" ? "Steam" : platformLabel(source);
}

/**
 * One line per platform that has entries or notes, in the order of the
 * counters and then of the notes; the files that gave nothing last. A note
 * repeated word for word is kept once.
 */
export function foldNotes(notes: readonly PlatformNote[], cards: readonly { entry: PlatformEntry }[]): NoteLine[] {
  const lines = new Map<string | null, NoteLine>();
  const lineOf = (source: string | null) => {
    let line = lines.get(source);
    if (!line) {
      line = { source, label: lineLabel(source), count: 0, notes: [], warning: false };
      lines.set(source, line);
    }
    return line;
  };
  for (const { source, count } of countBySource(cards)) lineOf(source).count = count;
  const nothing: PlatformNote[] = [];
  for (const note of notes) {
    const line = note.source ? lineOf(note.source) : null;
    const list = line ? line.notes : nothing;
    if (list.some((kept) => kept.text === note.text)) continue;
    list.push(note);
    if (line && note.kind === "warning") line.warning = true;
  }
  if (nothing.length > 0) {
    const line = lineOf(null);
    line.notes = nothing;
    line.count = nothing.length;
    line.warning = nothing.some((note) => note.kind === "warning");
  }
  return Array.from(lines.values());
}
