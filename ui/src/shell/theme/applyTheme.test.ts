import { afterEach, describe, expect, it, vi } from "vitest";
import { applyTheme } from "./applyTheme";

function prefersDark(dark: boolean) {
  vi.stubGlobal(
    "matchMedia",
    vi.fn((query: string) => ({ matches: query === "(prefers-color-scheme: dark)" && dark, media: query })),
  );
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("applyTheme", () => {
  it.each([
    ["dark", false, "dark"],
    ["light", true, "light"],
    ["system", true, "dark"],
    ["system", false, "light"],
  ])("%s with a dark preference %s sets %s", (theme, dark, attribute) => {
    prefersDark(dark);
    applyTheme(theme);
    expect(document.documentElement.getAttribute("data-theme")).toBe(attribute);
  });

  it("does not follow a later change of the preference", () => {
    prefersDark(true);
    applyTheme("system");
    prefersDark(false);
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
  });
});
