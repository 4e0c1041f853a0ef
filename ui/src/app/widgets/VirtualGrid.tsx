import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type Key, type KeyboardEvent, type ReactNode } from "react";
import type { RefObject } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";

/** Card width and gaps of a grid, in pixels. */
export interface GridLayout {
  cardWidth: number;
  gap: number;
  /** The virtualizer's first guess of a row's height, gap included. */
  estimatedRowHeight: number;
}

export interface VirtualGridProps<T> {
  items: readonly T[];
  layout: GridLayout;
  itemKey: (item: T) => Key;
  renderItem: (item: T) => ReactNode;
  /** A change (a new search, another sort) scrolls back to the top. */
  resetKey?: string;
  label?: string;
  testId?: string;
  /**
   * Scroll with the nearest scrolling ancestor (the page, with the blocks
   * above the grid) instead of a scroller of the grid's own.
   */
  scrollsWithPage?: boolean;
  /** The items drawn (in view and near it) changed: [first, end) of `items`. */
  onDrawnRange?: (first: number, end: number) => void;
}

const OVERSCAN_ROWS = 3;

/** Width of the content box: the client width less the horizontal padding. */
function innerWidthOf(element: HTMLElement): number {
  const style = getComputedStyle(element);
  const padding = (parseFloat(style.paddingLeft) || 0) + (parseFloat(style.paddingRight) || 0);
  return Math.max(0, element.clientWidth - padding);
}

/** The nearest ancestor that scrolls vertically, else the document's scroller. */
function scrollParentOf(element: HTMLElement): HTMLElement {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") return node;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

/**
 * For a grid that scrolls with the page: the scroller and where the grid
 * starts inside its content, followed as the window and the blocks above the
 * grid change size. Nothing when `enabled` is false.
 */
function usePageScroller(ref: RefObject<HTMLElement | null>, enabled: boolean) {
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [margin, setMargin] = useState(0);
  useLayoutEffect(() => {
    const grid = ref.current;
    if (!enabled || !grid) return;
    const parent = scrollParentOf(grid);
    setScroller(parent);
    const isDocument = parent === document.scrollingElement || parent === document.documentElement;
    const measure = () => {
      const top = grid.getBoundingClientRect().top;
      const offset = isDocument ? top + window.scrollY : top - parent.getBoundingClientRect().top + parent.scrollTop;
      setMargin(Math.max(0, Math.round(offset)));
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
  }, [enabled, ref]);
  return { scroller, margin: enabled ? margin : 0 };
}

/** Columns of `layout` that fit into an inner width. */
export function gridColumns(innerWidth: number, layout: Pick<GridLayout, "cardWidth" | "gap">): number {
  return Math.max(1, Math.floor((innerWidth + layout.gap) / (layout.cardWidth + layout.gap)));
}

/** The index an arrow key moves to from `index`, or null when the key is not one of the grid's. */
function gridStep(key: string, index: number, columns: number, count: number): number | null {
  let next: number;
  switch (key) {
    case "ArrowRight":
      next = index + 1;
      break;
    case "ArrowLeft":
      next = index - 1;
      break;
    case "ArrowDown":
      next = index + columns;
      break;
    case "ArrowUp":
      next = index - columns;
      break;
    case "Home":
      next = 0;
      break;
    case "End":
      next = count - 1;
      break;
    default:
      return null;
  }
  return Math.min(count - 1, Math.max(0, next));
}

/**
 * A scrolling grid of equal-width cards of which only the rows in view (and
 * a few above and below) exist in the document, so tens of thousands of items
 * stay smooth. Arrow keys, Home and End move the focus from card to card,
 * scrolling the target into view first; each card's element marked
 * `data-grid-focus` takes the focus.
 */
export function VirtualGrid<T>({
  items,
  layout,
  itemKey,
  renderItem,
  resetKey,
  label,
  testId,
  scrollsWithPage = false,
  onDrawnRange,
}: VirtualGridProps<T>) {
  const [width, setWidth] = useState(0);
  const scrollRef = useRef<HTMLDivElement>(null);
  const page = usePageScroller(scrollRef, scrollsWithPage);
  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    setWidth(innerWidthOf(element));
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setWidth(innerWidthOf(element)));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const columns = useMemo(() => gridColumns(width, layout), [width, layout]);
  const rows = Math.ceil(items.length / columns);

  const virtualizer = useVirtualizer({
    count: rows,
    getScrollElement: () => (scrollsWithPage ? page.scroller : scrollRef.current),
    estimateSize: () => layout.estimatedRowHeight,
    gap: layout.gap,
    overscan: OVERSCAN_ROWS,
    scrollMargin: page.margin,
  });

  // Another density changes every row's height: drop the old measurements.
  useEffect(() => {
    virtualizer.measure();
  }, [layout, virtualizer]);

  // A new search or sort starts at the top, not somewhere in an old list.
  // The virtualizer's own record of the offset says whether it must move:
  // scrolling asks for the content's height, which would lay the page out
  // once more on every keystroke.
  const firstReset = useRef(true);
  useEffect(() => {
    if (firstReset.current) {
      firstReset.current = false;
      return;
    }
    if ((virtualizer.scrollOffset ?? 0) !== 0) virtualizer.scrollToOffset(0);
  }, [resetKey, virtualizer]);

  // The card to focus once its row is drawn.
  const [pendingFocus, setPendingFocus] = useState<number | null>(null);
  const virtualRows = virtualizer.getVirtualItems();

  const firstDrawn = (virtualRows[0]?.index ?? 0) * columns;
  const endDrawn = Math.min(items.length, ((virtualRows[virtualRows.length - 1]?.index ?? -1) + 1) * columns);
  useEffect(() => {
    onDrawnRange?.(firstDrawn, endDrawn);
  }, [firstDrawn, endDrawn, onDrawnRange]);
  useEffect(() => {
    if (pendingFocus === null) return;
    const target = scrollRef.current?.querySelector<HTMLElement>(`[data-grid-index="${pendingFocus}"] [data-grid-focus]`);
    if (target) {
      target.focus();
      setPendingFocus(null);
    }
  }, [pendingFocus, virtualRows]);

  const onKeyDown = useCallback(
    (event: KeyboardEvent<HTMLDivElement>) => {
      if (event.altKey || event.ctrlKey || event.metaKey) return;
      const cell = (event.target as HTMLElement).closest<HTMLElement>("[data-grid-index]");
      if (!cell || !(event.target as HTMLElement).hasAttribute("data-grid-focus")) return;
      const next = gridStep(event.key, Number(cell.dataset.gridIndex), columns, items.length);
      if (next === null) return;
      event.preventDefault();
      virtualizer.scrollToIndex(Math.floor(next / columns));
      setPendingFocus(next);
    },
    [columns, items.length, virtualizer],
  );

  return (
    <div
      ref={scrollRef}
      className={scrollsWithPage ? "relative w-full" : "min-h-0 flex-1 overflow-y-auto px-6 py-4"}
      data-testid={testId}
      role="grid"
      aria-label={label}
      aria-rowcount={rows}
      aria-colcount={columns}
      onKeyDown={onKeyDown}
    >
      <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
        {virtualRows.map((row) => (
          <GridRow
            key={row.key}
            index={row.index}
            start={row.start - page.margin}
            items={items}
            columns={columns}
            layout={layout}
            measure={virtualizer.measureElement}
            itemKey={itemKey as (item: unknown) => Key}
            renderItem={renderItem as (item: unknown) => ReactNode}
          />
        ))}
      </div>
    </div>
  );
}

interface GridRowProps {
  index: number;
  start: number;
  items: readonly unknown[];
  columns: number;
  layout: GridLayout;
  measure: (element: Element | null) => void;
  itemKey: (item: unknown) => Key;
  renderItem: (item: unknown) => ReactNode;
}

// Scrolling re-renders the grid on every frame; a row whose place and items
// did not change is skipped.
const GridRow = memo(function GridRow({ index, start, items, columns, layout, measure, itemKey, renderItem }: GridRowProps) {
  const first = index * columns;
  return (
    <div
      data-index={index}
      ref={measure}
      role="row"
      aria-rowindex={index + 1}
      className="absolute left-0 top-0 grid w-full [contain:layout_style]"
      style={{
        transform: `translateY(${start}px)`,
        gridTemplateColumns: `repeat(${columns}, ${layout.cardWidth}px)`,
        gap: layout.gap,
      }}
    >
      {items.slice(first, first + columns).map((item, offset) => (
        <div key={itemKey(item)} role="gridcell" data-grid-index={first + offset}>
          {renderItem(item)}
        </div>
      ))}
    </div>
  );
});
