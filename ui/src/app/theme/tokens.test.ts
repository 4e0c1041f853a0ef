// @vitest-environment node
import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";

const css = readFileSync(new URL("./tokens.css", import.meta.url), "utf8");

function block(selector: string): Map<string, string> {
  const start = css.indexOf(`${selector} {`);
  const body = css.slice(css.indexOf("{", start) + 1, css.indexOf("}", start));
  const declarations = new Map<string, string>();
  for (const match of body.matchAll(/(--zf-[\w-]+|color-scheme):\s*([^;]+);/g)) {
    declarations.set(match[1]!, match[2]!.replace(/\s+/g, " ").trim());
  }
  return declarations;
}

const dark = block(":root");
const light = block(':root[data-theme="light"]');

const COLOURS: [string, string, string | null][] = [
  ["--zf-bg", "#1b1e23", "#f4f6f9"],
  ["--zf-bg-2", "#171a1f", "#eceff4"],
  ["--zf-panel", "#22262c", "#fff"],
  ["--zf-panel-2", "#2b3038", "#f7f9fc"],
  ["--zf-line", "#353b44", "#dde3ec"],
  ["--zf-scrim", "#0000008c", "#14182059"],
  ["--zf-ink", "#e6e9ee", "#1b1e23"],
  ["--zf-ink-dim", "#a7b0bd", "#4e5663"],
  ["--zf-ink-faint", "#8e98a5", "#5f6874"],
  ["--zf-acc", "#66c0f4", "#175f9c"],
  ["--zf-acc-soft", "#66c0f429", "#1a6fb51f"],
  ["--zf-acc-line", "#66c0f461", "#1a6fb552"],
  ["--zf-gold", "#ffd45e", "#86620a"],
  ["--zf-gold-soft", "#ffd45e29", "#b8860b24"],
  ["--zf-amber", "#ff9a4a", "#9c4f08"],
  ["--zf-ok", "#6fcf7f", "#1d7433"],
  ["--zf-warn", "#f2c94c", "#8a5f00"],
  ["--zf-err", "#f47c7c", "#b8322a"],
  ["--zf-shadow-1", "0 1px 2px #0000004d", "0 1px 2px #10182814"],
  ["--zf-shadow-2", "0 4px 16px #0006", "0 4px 16px #1018281a"],
  ["--zf-shadow-3", "0 12px 40px #0000008c", "0 12px 40px #10182829"],
];

const SCALES: [string, string][] = [
  ...Array.from({ length: 10 }, (_, i) => [`--zf-space-${i + 1}`, `${(i + 1) * 4}px`] as [string, string]),
  ["--zf-text-2xs", "12px"],
  ["--zf-text-xs", "12px"],
  ["--zf-text-sm", "13px"],
  ["--zf-text-base", "14px"],
  ["--zf-text-lg", "16px"],
  ["--zf-text-xl", "20px"],
  ["--zf-text-2xl", "24px"],
  ["--zf-text-3xl", "30px"],
  ["--zf-radius-sm", "4px"],
  ["--zf-radius-md", "8px"],
  ["--zf-radius-lg", "12px"],
  ["--zf-radius-xl", "16px"],
  ["--zf-radius-full", "999px"],
  ["--zf-dur-fast", "0.12s"],
  ["--zf-dur-base", "0.2s"],
  ["--zf-ease", "cubic-bezier(0.2, 0, 0, 1)"],
  ["--zf-z-nav", "10"],
  ["--zf-z-overlay", "40"],
  ["--zf-z-modal", "50"],
  ["--zf-z-toast", "60"],
  ["--zf-poster-w", "150px"],
  ["--zf-poster-h", "225px"],
  ["--zf-sidebar-w", "232px"],
  ["--zf-tabbar-h", "56px"],
  ["--zf-topbar-h", "52px"],
  ["--zf-safe-top", "max(env(safe-area-inset-top, 0px), var(--zf-safe-area-inset-top, 0px))"],
  ["--zf-safe-bottom", "max(env(safe-area-inset-bottom, 0px), var(--zf-safe-area-inset-bottom, 0px))"],
  ["--zf-safe-left", "max(env(safe-area-inset-left, 0px), var(--zf-safe-area-inset-left, 0px))"],
  ["--zf-safe-right", "max(env(safe-area-inset-right, 0px), var(--zf-safe-area-inset-right, 0px))"],
];

/** A "#rgb", "#rrggbb" or "#rrggbbaa" colour laid over an opaque one. */
function over(colour: string, base: string): [number, number, number] {
  const parse = (text: string) => {
    let hex = text.slice(1);
    if (hex.length <= 4) hex = [...hex].map((c) => c + c).join("");
    const channels = [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16));
    const alpha = hex.length === 8 ? parseInt(hex.slice(6, 8), 16) / 255 : 1;
    return { channels, alpha };
  };
  const top = parse(colour);
  const bottom = parse(base).channels;
  return top.channels.map((c, i) => c * top.alpha + bottom[i]! * (1 - top.alpha)) as [number, number, number];
}

function luminance([r, g, b]: [number, number, number]): number {
  const linear = (v: number) => {
    const s = v / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

/** The WCAG contrast ratio of two opaque colours. */
function contrast(a: [number, number, number], b: [number, number, number]): number {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high! + 0.05) / (low! + 0.05);
}

const TEXTS = ["--zf-ink", "--zf-ink-dim", "--zf-ink-faint", "--zf-acc", "--zf-gold", "--zf-amber", "--zf-ok", "--zf-warn", "--zf-err"];
const SURFACES = ["--zf-bg", "--zf-bg-2", "--zf-panel", "--zf-panel-2"];
// Tinted pills: the tone's text on its soft background over a panel.
const PILLS: [string, string][] = [
  ["--zf-acc", "--zf-acc-soft"],
  ["--zf-gold", "--zf-gold-soft"],
  ["--zf-ok", "--zf-gold-soft"],
  ["--zf-warn", "--zf-gold-soft"],
];

describe("contrast of both themes", () => {
  const themes: [string, (token: string) => string][] = [
    ["dark", (token) => dark.get(token)!],
    ["light", (token) => light.get(token) ?? dark.get(token)!],
  ];
  const cases = themes.flatMap(([theme, value]) => [
    ...TEXTS.flatMap((text) => SURFACES.map((surface) => [theme, text, surface, value] as const)),
    ...PILLS.map(([text, tint]) => [theme, text, `${tint} on --zf-panel`, value] as const),
  ]);
  it.each(cases)("%s: %s on %s reads at 4.5 : 1 or more", (_theme, text, surface, value) => {
    const [tint, , base] = surface.split(" ");
    const background = surface.includes(" on ") ? over(value(tint!), value(base!)) : over(value(surface), value(surface));
    expect(contrast(over(value(text), value(surface.includes(" on ") ? base! : surface)), background)).toBeGreaterThanOrEqual(4.5);
  });
});

describe("design tokens", () => {
  it.each(COLOURS)("%s is %s dark and %s light", (token, darkValue, lightValue) => {
    expect(dark.get(token)).toBe(darkValue);
    expect(light.get(token)).toBe(lightValue ?? undefined);
  });

  it.each(SCALES)("%s is %s", (token, value) => {
    expect(dark.get(token)).toBe(value);
    expect(light.has(token)).toBe(false);
  });

  it("declares the colour scheme of each set", () => {
    expect(dark.get("color-scheme")).toBe("dark");
    expect(light.get("color-scheme")).toBe("light");
  });

  it("declares nothing beyond the listed tokens", () => {
    expect(dark.size).toBe(COLOURS.length + SCALES.length + 1);
    expect(light.size).toBe(COLOURS.filter(([, , l]) => l !== null).length + 1);
  });
});
