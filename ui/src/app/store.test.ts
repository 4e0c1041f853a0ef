import { afterEach, describe, expect, it, vi } from "vitest";

// The store restores itself when its module loads, so every case loads a
// fresh copy after preparing local storage.
async function loadStore() {
  vi.resetModules();
  return (await import("./store")).useUiStore;
}

function storedRecord() {
  const text = localStorage.getItem("zf-ui");
  return text === null ? null : JSON.parse(text);
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("useUiStore", () => {
  it.each([
    // The old default is dropped once; the rest of the record stays.
    [{ state: { theme: "light", chineseNames: false }, version: 0 }, true, "light"],
    // A choice made under the new default is kept.
    [{ state: { theme: "light", chineseNames: false }, version: 1 }, false, "light"],
    [{ state: { chineseNames: true }, version: 0 }, true, "dark"],
  ])("restores %j with 中文名 %s", async (record, chineseNames, theme) => {
    localStorage.setItem("zf-ui", JSON.stringify(record));
    const store = await loadStore();
    expect(store.getState()).toMatchObject({ chineseNames, theme });
    localStorage.clear();
  });

  it("starts dark, expanded and comfortable without stored settings", async () => {
    const store = await loadStore();
    expect(store.getState()).toMatchObject({ theme: "dark", sidebarCollapsed: false, density: "comfortable" });
  });

  it("writes the whole record at once after a toggle", async () => {
    const store = await loadStore();
    store.getState().toggleSidebar();
    expect(storedRecord()).toEqual({
      state: { theme: "dark", sidebarCollapsed: true, density: "comfortable", chineseNames: true },
      version: 1,
    });
    expect(localStorage.getItem("zf-ui")).toBe(
      '{"state":{"theme":"dark","sidebarCollapsed":true,"density":"comfortable","chineseNames":true},"version":1}',
    );
  });

  it("applies a theme to the document before storing it", async () => {
    const store = await loadStore();
    const seen: (string | null)[] = [];
    store.subscribe(() => seen.push(document.documentElement.getAttribute("data-theme")));
    store.getState().setTheme("light");
    expect(seen).toEqual(["light"]);
    expect(storedRecord().state.theme).toBe("light");
    store.getState().setDensity("compact");
    expect(storedRecord().state).toEqual({
      theme: "light",
      sidebarCollapsed: false,
      density: "compact",
      chineseNames: true,
    });
  });

  it("remembers the Chinese-name setting, on by default", async () => {
    let store = await loadStore();
    expect(store.getState().chineseNames).toBe(true);
    store.getState().setChineseNames(false);
    expect(storedRecord().state.chineseNames).toBe(false);
    store = await loadStore();
    expect(store.getState().chineseNames).toBe(false);
    localStorage.setItem("zf-ui", JSON.stringify({ state: { chineseNames: "yes" }, version: 1 }));
    store = await loadStore();
    expect(store.getState().chineseNames).toBe(true);
  });

  it("lays stored fields over the defaults and applies the restored theme", async () => {
    localStorage.setItem("zf-ui", JSON.stringify({ state: { theme: "light", density: "compact" }, version: 0 }));
    const store = await loadStore();
    expect(store.getState()).toMatchObject({ theme: "light", sidebarCollapsed: false, density: "compact" });
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
  });

  it.each([
    ["a later version", JSON.stringify({ state: { theme: "light", sidebarCollapsed: true }, version: 2 })],
    ["unparseable text", "{not json"],
    ["values of the wrong kind", JSON.stringify({ state: { theme: "blue", sidebarCollapsed: "yes", density: 3 }, version: 0 })],
    ["a record without state", JSON.stringify({ version: 0 })],
  ])("keeps the defaults for %s", async (_name, text) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    localStorage.setItem("zf-ui", text);
    const store = await loadStore();
    expect(store.getState()).toMatchObject({ theme: "dark", sidebarCollapsed: false, density: "comfortable" });
  });

  it("keeps working in memory when local storage is unavailable", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.stubGlobal("localStorage", {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
      removeItem: () => undefined,
    });
    const store = await loadStore();
    expect(store.getState().theme).toBe("dark");
    store.getState().toggleSidebar();
    expect(store.getState().sidebarCollapsed).toBe(true);
  });
});
