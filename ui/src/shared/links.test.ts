import { afterEach, describe, expect, it, vi } from "vitest";
import { copyText } from "./clipboard";
import { openExternal, storeUrl } from "./links";

afterEach(() => {
  delete window.__ZF_TEST_HOST__;
});

function installHost(invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>) {
  const host = { invoke: vi.fn(invoke) };
  window.__ZF_TEST_HOST__ = host as never;
  return host;
}

describe("storeUrl", () => {
  it("is the store's app page", () => {
    expect(storeUrl(570)).toBe("https://store.steampowered.com/app/570/");
  });
});

describe("openExternal", () => {
  it("asks the window through open_external", async () => {
    const host = installHost(async () => null);
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await openExternal("https://store.steampowered.com/app/570/");
    expect(host.invoke).toHaveBeenCalledWith("open_external", { url: "https://store.steampowered.com/app/570/" });
    expect(open).not.toHaveBeenCalled();
  });

  it("swallows a refusal from the window", async () => {
    installHost(() => Promise.reject({ code: "forbidden", detail: "x" }));
    await expect(openExternal("https://example.invalid/")).resolves.toBeUndefined();
  });

  it("opens a new browser window outside the desktop windows", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await openExternal("https://steamcommunity.com/");
    expect(open).toHaveBeenCalledWith("https://steamcommunity.com/", "_blank", "noopener,noreferrer");
  });
});

describe("copyText", () => {
  function setClipboard(writeText: ((text: string) => Promise<void>) | undefined) {
    Object.defineProperty(navigator, "clipboard", {
      configurable: true,
      value: writeText ? { writeText: vi.fn(writeText) } : undefined,
    });
  }
  function setExecCommand(result: () => boolean) {
    const execCommand = vi.fn(result);
    Object.defineProperty(document, "execCommand", { configurable: true, value: execCommand });
    return execCommand;
  }

  it("uses the asynchronous clipboard first", async () => {
    setClipboard(async () => undefined);
    const execCommand = setExecCommand(() => true);
    await expect(copyText("570")).resolves.toBe(true);
    expect(navigator.clipboard.writeText).toHaveBeenCalledWith("570");
    expect(execCommand).not.toHaveBeenCalled();
  });

  it.each([
    ["accepts", () => true, true],
    ["refuses", () => false, false],
    [
      "throws",
      () => {
        throw new Error("denied");
      },
      false,
    ],
  ])("falls back to a text area and answers false when the copy command %s", async (_name, result, expected) => {
    setClipboard(() => Promise.reject(new Error("not allowed")));
    let copied: string | null = null;
    setExecCommand(() => {
      copied = (document.activeElement as HTMLTextAreaElement | null)?.value ?? document.querySelector("textarea")?.value ?? null;
      return result();
    });
    await expect(copyText("hello")).resolves.toBe(expected);
    expect(copied).toBe("hello");
    expect(document.querySelector("textarea")).toBeNull();
  });
});
