// Searching, laying out, counting and labelling of the platform entries.
import type { GridLayout } from "@/app";

/** Space between cards and between rows, px (--zf-space-3). */
const GRID_GAP = 12;
/** Width of a card, px: six fit the page's 1200 px column, three a window of the smallest size. */
const CARD_WIDTH = 180;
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
  steamMatch?: "exact" | "likely" | null;
}

// The Overview names the platforms too.
export { platformLabel } from "@/shared";

/** Cards of which a record's title or platform key contains the trimmed, lower-cased search text. */
export function filterPlatforms<C extends { editions: readonly PlatformEntry[] }>(cards: readonly C[], search: string): C[] {
  const query = search.trim().toLowerCase();
  if (query === "") return cards.slice();
  return cards.filter((card) =>
    card.editions.some((entry) => entry.title.toLowerCase().includes(query) || entry.source.toLowerCase().includes(query)),
  );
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
