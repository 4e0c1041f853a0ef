// @vitest-environment node
import { describe, expect, it } from "vitest";
import { CoreQueryError, dataOrThrow, errorCodeOf, errorHint } from "./errors";

describe("dataOrThrow", () => {
  it("returns the data of a success", () => {
    expect(dataOrThrow({ ok: true, data: [1] })).toEqual([1]);
  });

  it("throws the detail with the code attached", () => {
    const thrown = (() => {
      try {
        dataOrThrow({ ok: false, error: { code: "steam_root_not_found", detail: "没有 Steam" } });
      } catch (error) {
        return error;
      }
    })();
    expect(thrown).toBeInstanceOf(CoreQueryError);
    expect((thrown as Error).message).toBe("没有 Steam");
    expect(errorCodeOf(thrown)).toBe("steam_root_not_found");
  });

  it("uses the code as message when the detail is empty", () => {
    expect(() => dataOrThrow({ ok: false, error: { code: "http_404", detail: "" } })).toThrow("http_404");
  });
});

describe("errorCodeOf", () => {
  it.each([
    [{ code: "timeout" }, "timeout"],
    [{ code: 5 }, "unknown"],
    [new Error("x"), "unknown"],
    [null, "unknown"],
    ["text", "unknown"],
  ])("reads %o as %s", (error, code) => {
    expect(errorCodeOf(error)).toBe(code);
  });
});

describe("errorHint", () => {
  it.each([
    ["channel_unavailable", "当前环境没有可用的 core 通道。"],
    ["network_error", "连不上本机 localapi（127.0.0.1:8787）。"],
    ["unauthorized", "Bearer token 不匹配。"],
  ])("begins the %s hint as fixed", (code, start) => {
    expect(errorHint(code)?.startsWith(start)).toBe(true);
  });

  it("explains the printed one-time address, the development token and both override variables", () => {
    const hint = errorHint("unauthorized") ?? "";
    expect(hint).toContain("打印的地址");
    expect(hint).toContain("zenfold serve --dev");
    expect(hint).toContain("zf-dev-token");
    expect(hint).toContain("ZF_CORE_TOKEN");
    expect(hint).toContain("VITE_ZF_CORE_TOKEN");
  });

  it.each([
    ["timeout", "读取超时。第一次读取 Steam 的游戏信息要多花些时间，请稍等片刻再试。"],
    ["steam_root_not_found", "未找到 Steam。可以在「概览」页选择 Steam 文件夹，或者打开演示库。"],
  ])("gives the exact %s hint", (code, hint) => {
    expect(errorHint(code)).toBe(hint);
  });

  it.each([
    ["serve", "连不上本机 localapi（127.0.0.1:8787）。请确认本机 localapi 正在运行：在终端里执行 zenfold serve（默认端口 8787）。"],
    ["window", "禅叠馆的窗口连不上它自己的本机服务。请关闭禅叠馆，再重新打开。"],
    [
      "browser",
      "连不上禅叠馆：它可能已经退出了（点了「退出」，或所有页面都关闭后自动结束）。请重新启动禅叠馆，它会打开一个新的页面；这个标签页可以关掉。",
    ],
  ] as const)("gives the network hint for the host %s", (host, hint) => {
    expect(errorHint("network_error", host)).toBe(hint);
  });

  it.each(["window", "browser"] as const)("names no port or build variable where the program serves the page (%s)", (host) => {
    const hint = errorHint("network_error", host) ?? "";
    expect(hint).not.toMatch(/8787|127\.0\.0\.1|VITE_|ZF_|zenfold serve/);
  });

  it.each(["invalid_response", "http_500", "invoke_failed", "not_implemented", "parse_failed", "toString"])(
    "has no hint for %s",
    (code) => {
      expect(errorHint(code)).toBeNull();
    },
  );
});
