import { memo, useEffect, useLayoutEffect, useRef, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { placeholderGradient, type PlatformGame } from "@/core";
import { Badge, MissingValue } from "@/shell";
import { EntryActions } from "./EntryActions";
import {
  GRID_GAP,
  entryTitle,
  estimatedRowHeight,
  mediaKeyHash,
  platformColumns,
  platformLabel,
} from "./platformsView";

const OVERSCAN_ROWS = 3;

/** The nearest ancestor that scrolls vertically, else the document's scroller. */
function scrollParentOf(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") return node;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

function viewportWidth(): number {
  return typeof window === "undefined" ? 0 : window.innerWidth;
}

function NoCover({ mediaKey }: { mediaKey: string }) {
  return (
    <div
      className="flex h-full w-full items-center justify-center text-2xs text-ink-faint"
      style={{ background: placeholderGradient(mediaKeyHash(mediaKey)) }}
    >
      无封面
    </div>
  );
}

export const PlatformCard = memo(function PlatformCard({ entry, title }: { entry: PlatformGame; title: string }) {
  const [coverFailed, setCoverFailed] = useState(false);
  return (
    <div role="listitem" className="overflow-hidden rounded-lg border bg-panel">
      <div className="relative aspect-[3/4] w-full bg-bg-2">
        {entry.coverUrl && !coverFailed ? (
          <img
            src={entry.coverUrl}
            alt=""
            loading="lazy"
            decoding="async"
            onError={() => setCoverFailed(true)}
            className="h-full w-full object-cover"
          />
        ) : (
          <NoCover mediaKey={entry.mediaKey} />
        )}
      </div>
      <div className="flex flex-col gap-1 p-2">
        <div>
          <Badge tone="acc">{platformLabel(entry.source)}</Badge>
        </div>
        <div className="line-clamp-2 text-sm text-ink" title={entry.title}>
          {title}
        </div>
        <div className="flex items-center justify-between gap-2 text-2xs">
          <span className="shrink-0 text-ink-dim">
            {entry.owned == null ? <MissingValue label="归属未知" /> : entry.owned ? "已拥有" : "未拥有"}
          </span>
          {entry.steamOwned === true ? (
            <span className="min-w-0 truncate text-acc" title={entry.steamMatchName ?? ""}>
              Steam 也有
            </span>
          ) : entry.steamOwned === false ? (
            <span className="text-ink-faint">Steam 没有</span>
          ) : (
            <span className="text-ink-faint">Steam 未匹配</span>
          )}
        </div>
        <EntryActions entry={entry} />
      </div>
    </div>
  );
});

export interface PlatformGridProps {
  entries: readonly PlatformGame[];
  steamNames: ReadonlyMap<number, string>;
  /** The entries drawn (in view and near it) changed: [first, end) of `entries`. */
  onDrawnRange: (first: number, end: number) => void;
}

/**
 * The platform entries as a grid whose rows are virtualized against the page's
 * own scroll container: only the rows in view and three above and below
 * exist, so tens of thousands of entries scroll smoothly.
 */
export function PlatformGrid({ entries, steamNames, onDrawnRange }: PlatformGridProps) {
  const gridRef = useRef<HTMLDivElement>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [columns, setColumns] = useState(() => platformColumns(viewportWidth()));
  const [contentWidth, setContentWidth] = useState(0);
  const [scrollMargin, setScrollMargin] = useState(0);

  // Where the grid sits inside its scroller, its width and the column count
  // follow the window and the blocks above the grid.
  useLayoutEffect(() => {
    const grid = gridRef.current;
    if (!grid) return;
    const parent = scrollParentOf(grid);
    setScroller(parent);
    const measure = () => {
      setColumns(platformColumns(viewportWidth()));
      setContentWidth(grid.clientWidth);
      if (parent) {
        const offset = grid.getBoundingClientRect().top - parent.getBoundingClientRect().top + parent.scrollTop;
        setScrollMargin(Math.max(0, Math.round(offset)));
      }
    };
    measure();
    window.addEventListener("resize", measure);
    let observer: ResizeObserver | null = null;
    if (typeof ResizeObserver !== "undefined") {
      observer = new ResizeObserver(measure);
      observer.observe(grid);
      if (grid.parentElement) observer.observe(grid.parentElement);
    }
    return () => {
      window.removeEventListener("resize", measure);
      observer?.disconnect();
    };
  }, []);

  const rows = Math.ceil(entries.length / columns);
  const virtualizer = useVirtualizer({
    count: rows,
    getScrollElement: () => scroller,
    estimateSize: () => estimatedRowHeight(contentWidth, columns),
    gap: GRID_GAP,
    overscan: OVERSCAN_ROWS,
    scrollMargin,
  });

  // New widths change every row's height: drop the old measurements.
  useEffect(() => {
    virtualizer.measure();
  }, [columns, contentWidth, virtualizer]);

  const items = virtualizer.getVirtualItems();
  const firstRow = items[0]?.index ?? 0;
  const endRow = (items[items.length - 1]?.index ?? -1) + 1;
  const first = firstRow * columns;
  const end = Math.min(entries.length, endRow * columns);
  useEffect(() => {
    onDrawnRange(first, end);
  }, [first, end, onDrawnRange]);

  return (
    <div
      ref={gridRef}
      role="list"
      aria-label="多平台条目"
      className="relative w-full"
      style={{ height: virtualizer.getTotalSize() }}
    >
      {items.map((row) => (
        <div
          key={row.key}
          role="none"
          data-index={row.index}
          ref={virtualizer.measureElement}
          className="absolute left-0 top-0 grid w-full [contain:layout_style]"
          style={{
            transform: `translateY(${row.start - scrollMargin}px)`,
            gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
            gap: GRID_GAP,
          }}
        >
          {entries.slice(row.index * columns, row.index * columns + columns).map((entry) => (
            <PlatformCard key={entry.mediaKey} entry={entry} title={entryTitle(entry, steamNames)} />
          ))}
        </div>
      ))}
    </div>
  );
}
