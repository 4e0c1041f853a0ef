// @vitest-environment node
import { describe, expect, it } from "vitest";
import { toCommandError } from "./commandError";

describe("toCommandError", () => {
  const cyclic: Record<string, unknown> = { reason: "loop" };
  cyclic.self = cyclic;

  it.each([
    ["a plain text", "invalid args `appid` for command `game_badges`", "invoke_failed", "invalid args `appid` for command `game_badges`"],
    ["a full CommandError", { code: "steam_root_not_found", detail: "找不到" }, "steam_root_not_found", "找不到"],
    ["an object with only a string code", { code: "parse_failed" }, "parse_failed", '{"code":"parse_failed"}'],
    ["an Error", new Error("boom"), "invoke_failed", "boom"],
    ["a non-string code with a message", { code: 7, message: "bad" }, "invoke_failed", "bad"],
    ["an object without text members", { n: 1 }, "invoke_failed", '{"n":1}'],
    ["null", null, "invoke_failed", "null"],
    ["undefined", undefined, "invoke_failed", "undefined"],
    ["a number", 42, "invoke_failed", "42"],
  ])("maps %s", (_name, reason, code, detail) => {
    expect(toCommandError(reason)).toEqual({ code, detail });
  });

  it("still gives a detail for a value that cannot be serialised", () => {
    expect(toCommandError(cyclic)).toEqual({ code: "invoke_failed", detail: "[object Object]" });
  });
});
