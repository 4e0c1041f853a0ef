import { afterEach, describe, expect, it, vi } from "vitest";
import { applyTheme, followSystemTheme } from "./applyTheme";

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

  it("does not follow a later change of the preference by itself", () => {
    prefersDark(true);
    applyTheme("system");
    prefersDark(false);
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
  });
});

describe("followSystemTheme", () => {
  /** A preference that can change, with its change listeners. */
  function changingPreference(initial: boolean) {
    let dark = initial;
    const listeners = new Set<() => void>();
    const query = {
      get matches() {
        return dark;
      },
      media: "(prefers-color-scheme: dark)",
      addEventListener: (_type: string, listener: () => void) => listeners.add(listener),
      removeEventListener: (_type: string, listener: () => void) => listeners.delete(listener),
    };
    vi.stubGlobal("matchMedia", vi.fn(() => query));
    return {
      listeners,
      change(next: boolean) {
        dark = next;
        for (const listener of listeners) listener();
      },
    };
  }

  it("follows a change while the theme is system, and only then", () => {
    const preference = changingPreference(true);
    let theme = "system";
    const stop = followSystemTheme(() => theme);
    applyTheme(theme);
    preference.change(false);
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
    preference.change(true);
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");

    theme = "light";
    applyTheme(theme);
    preference.change(false);
    preference.change(true);
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");

    stop();
    expect(preference.listeners.size).toBe(0);
  });

  it("does nothing without matchMedia", () => {
    vi.stubGlobal("matchMedia", undefined);
    expect(() => followSystemTheme(() => "system")()).not.toThrow();
  });
});
