import { afterEach, describe, expect, it, vi } from "vitest";
import { windowHost, inDesktopWindow, isWindowOrigin } from "./windowHost";
import { DEFAULT_CORE_TOKEN, coreBaseUrlFor } from "./config";
import { selectCoreClient } from "./client";

afterEach(() => {
  delete window.__ZF_TEST_HOST__;
  delete window.__ZF_HOST__;
});

describe("coreBaseUrlFor", () => {
  it.each([
    [{ protocol: "http:", hostname: "127.0.0.1", origin: "http://127.0.0.1:9000" }, "http://127.0.0.1:9000"],
    [{ protocol: "http:", hostname: "localhost", origin: "http://localhost:8787" }, "http://localhost:8787"],
    [{ protocol: "https:", hostname: "localhost", origin: "https://localhost" }, "https://localhost"],
    [{ protocol: "http:", hostname: "example.com", origin: "http://example.com" }, "http://127.0.0.1:8787"],
    [{ protocol: "zf:", hostname: "app", origin: "null" }, "http://127.0.0.1:8787"],
    [{ protocol: "file:", hostname: "", origin: "null" }, "http://127.0.0.1:8787"],
    [null, "http://127.0.0.1:8787"],
  ])("for %o", (location, base) => {
    expect(coreBaseUrlFor(location)).toBe(base);
  });

  it("has the server's development token as default", () => {
    expect(DEFAULT_CORE_TOKEN).toBe("zf-dev-token");
    expect(DEFAULT_CORE_TOKEN).toMatch(/^[a-z-]{12}$/);
  });
});

describe("isWindowOrigin", () => {
  // Only the windows serve these origins, so no injected mark is needed.
  it.each([
    [{ protocol: "https:", origin: "https://app.zenfold.example" }, true],
    [{ protocol: "zf:", origin: "null" }, true],
    [{ protocol: "zf:", origin: "zf://app" }, true],
    [{ protocol: "https:", origin: "https://app.zenfold.example.com" }, false],
    [{ protocol: "http:", origin: "http://app.zenfold.example" }, false],
    [{ protocol: "http:", origin: "http://127.0.0.1:8787" }, false],
  ])("for %o", (location, window) => {
    expect(isWindowOrigin(location)).toBe(window);
  });
});

describe("selectCoreClient", () => {
  it("uses the installed host inside the window", async () => {
    const invoke = vi.fn(async () => ({ version: "0.1.0", stage: "S1" }));
    window.__ZF_TEST_HOST__ = { invoke } as never;
    expect(inDesktopWindow()).toBe(true);
    await expect(selectCoreClient().core_info()).resolves.toEqual({ ok: true, data: { version: "0.1.0", stage: "S1" } });
    expect(invoke).toHaveBeenCalledWith("core_info", {});
  });

  it("posts commands to the page's own origin with the token outside the window", async () => {
    expect(inDesktopWindow()).toBe(false);
    const fetchSpy = vi.spyOn(globalThis, "fetch").mockResolvedValue(new Response('{"version":"0.1.0","stage":"S1"}'));
    await expect(selectCoreClient().core_info()).resolves.toEqual({ ok: true, data: { version: "0.1.0", stage: "S1" } });
    const [url, init] = fetchSpy.mock.calls[0] ?? [];
    expect(url).toBe("/v1/commands/core_info");
    expect(init?.method).toBe("POST");
    expect(init?.body).toBe("{}");
    expect(init?.headers).toMatchObject({ Authorization: "Bearer zf-dev-token" });
  });

  it("reaches the window's own operations on the page's origin inside a window", async () => {
    window.__ZF_HOST__ = "window";
    expect(inDesktopWindow()).toBe(true);
    const fetchSpy = vi.spyOn(globalThis, "fetch").mockResolvedValue(new Response('["/home/u/a.json"]'));
    await expect(windowHost()?.openFileDialog?.({ title: "选择", multiple: true })).resolves.toEqual(["/home/u/a.json"]);
    const [url, init] = fetchSpy.mock.calls[0] ?? [];
    expect(url).toBe("/v1/shell/open_file_dialog");
    expect(JSON.parse(String(init?.body))).toEqual({ title: "选择", multiple: true });
  });
});
