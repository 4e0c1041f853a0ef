import { afterEach, describe, expect, it, vi } from "vitest";
import { copyText } from "./clipboard";
import { openExternal, storeUrl } from "./links";

afterEach(() => {
  delete window.__ZF_TEST_HOST__;
});

function installBridge(invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>) {
  const bridge = { invoke: vi.fn(invoke) };
  window.__ZF_TEST_HOST__ = bridge as never;
  return bridge;
}

describe("storeUrl", () => {
  it("is the store's app page", () => {
    expect(storeUrl(570)).toBe("https://store.steampowered.com/app/570/");
  });
});

describe("openExternal", () => {
  it("asks the shell through open_external", async () => {
    const bridge = installBridge(async () => null);
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await openExternal("https://store.steampowered.com/app/570/");
    expect(bridge.invoke).toHaveBeenCalledWith("open_external", { url: "https://store.steampowered.com/app/570/" });
    expect(open).not.toHaveBeenCalled();
  });

  it("swallows a refusal from the shell", async () => {
    installBridge(() => Promise.reject({ code: "forbidden", detail: "x" }));
    await expect(openExternal("https://example.invalid/")).resolves.toBeUndefined();
  });

  it("opens a new browser window outside the shell", async () => {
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
