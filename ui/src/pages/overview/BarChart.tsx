// A thin wrapper around Chartist's bar chart: the chart draws itself as SVG
// styled by the theme's tokens (charts.css); this component feeds it, writes
// each bar's value next to it so no figure depends on colour, and reports
// clicks on a bar.
import { useEffect, useEffectEvent, useRef } from "react";
import { BarChart as ChartistBarChart, type BarChartOptions } from "chartist";
import "./charts.css";

/**
 * A label cut to what `width` pixels of the charts' 12 px text hold (less the
 * label's padding), with "…" at its end: the labels are drawn right-aligned
 * in a box of their own, where a longer one would lose its start. Wide
 * characters (Han, kana, Hangul, full-width forms) are taken as 12 px, the
 * others as 7 px, a little more than most are.
 */
export function fitLabel(label: string, width: number): string {
  const room = width - 20;
  const pixels = (char: string) =>
    /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/.test(char) ? 12 : 7;
  const chars = Array.from(label);
  if (chars.reduce((sum, char) => sum + pixels(char), 0) <= room) return label;
  let used = 12; // the "…"
  let kept = 0;
  while (kept < chars.length && used + pixels(chars[kept]) <= room) used += pixels(chars[kept++]);
  return chars.slice(0, kept).join("").trimEnd() + "…";
}

export interface BarChartProps {
  /** One label per bar, in order. */
  labels: readonly string[];
  values: readonly number[];
  /** The text written at the end of each bar. */
  valueLabel: (value: number, index: number) => string;
  /** The chart's text alternative: what it shows, in one sentence. */
  summary: string;
  /** Bars run from the left, one row per label, the first on top. */
  horizontal?: boolean;
  /** Height of the drawing in pixels. */
  height: number;
  /** Width kept for the labels of a horizontal chart. */
  labelWidth?: number;
  /** Only every n-th category label is written (vertical charts). */
  labelEvery?: number;
  selectedIndex?: number | null;
  onSelect?: (index: number) => void;
}

export function BarChart({
  labels,
  values,
  valueLabel,
  summary,
  horizontal = false,
  height,
  labelWidth = 140,
  labelEvery = 1,
  selectedIndex = null,
  onSelect,
}: BarChartProps) {
  const container = useRef<HTMLDivElement>(null);
  // The latest callbacks, read by the chart's draw and click handlers.
  const labelOf = useEffectEvent((value: number, index: number) => valueLabel(value, index));
  const select = useEffectEvent((index: number) => onSelect?.(index));
  const selectable = onSelect !== undefined;

  useEffect(() => {
    const element = container.current;
    // Chartist needs media queries; where there are none (a bare DOM) the
    // lists beside each chart carry the same figures.
    if (!element || typeof window.matchMedia !== "function") return;
    const options: BarChartOptions = {
      height: `${height}px`,
      horizontalBars: horizontal,
      reverseData: horizontal,
      chartPadding: { top: 16, right: horizontal ? 72 : 16, bottom: 4, left: 4 },
      axisX: horizontal
        ? { onlyInteger: true, showGrid: true, showLabel: false, offset: 0 }
        : {
            showGrid: false,
            labelInterpolationFnc: (label: unknown, index: number) => (index % labelEvery === 0 ? String(label) : ""),
          },
      axisY: horizontal
        ? { showGrid: false, offset: labelWidth, labelInterpolationFnc: (label: unknown) => fitLabel(String(label), labelWidth) }
        : { onlyInteger: true, showLabel: false, offset: 0 },
    };
    const count = labels.length;
    const chart = new ChartistBarChart(element, { labels: [...labels], series: [[...values]] }, options);
    chart.on("draw", (data) => {
      if (data.type !== "bar") return;
      // reverseData turns the rows upside down; indexes stay those of the props.
      const index = horizontal ? count - 1 - data.index : data.index;
      const value = values[index];
      const bar = data.element;
      bar.attr({ "data-index": String(index) });
      if (index === selectedIndex) {
        bar.addClass("zf-chart-selected");
        // A mark above (or beside) the chosen bar, so it is told apart without colour.
        const mark = horizontal
          ? { x: data.x1 - 10, y: data.y2 + 4, "text-anchor": "middle" }
          : { x: data.x2, y: data.y2 - 20, "text-anchor": "middle" };
        data.group.elem("text", mark, "zf-chart-mark").text("▼");
      }
      const text = labelOf(value, index);
      if (text !== "") {
        const position = horizontal
          ? { x: data.x2 + 6, y: data.y2 + 4, "text-anchor": "start" }
          : { x: data.x2, y: data.y2 - 6, "text-anchor": "middle" };
        data.group.elem("text", position, "zf-chart-value").text(text);
      }
      if (selectable) {
        const node = bar.getNode<SVGElement>();
        node.addEventListener("click", () => select(index));
        bar.addClass("zf-chart-clickable");
      }
    });
    return () => {
      chart.detach();
    };
  }, [labels, values, horizontal, height, labelWidth, labelEvery, selectedIndex, selectable]);

  return (
    <figure className="zf-chart m-0" role="img" aria-label={summary}>
      <div ref={container} aria-hidden="true" />
    </figure>
  );
}
