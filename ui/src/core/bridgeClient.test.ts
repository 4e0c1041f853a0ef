// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { createBridgeClient } from "./client";

function clientWith(answer: (command: string, args?: Record<string, unknown>) => Promise<unknown>) {
  const invoke = vi.fn(answer);
  return { invoke, client: createBridgeClient({ invoke }) };
}

describe("bridge client", () => {
  it("wraps a resolved value as success", async () => {
    const { client, invoke } = clientWith(async () => ({ version: "0.1.0", stage: "S1" }));
    await expect(client.coreInfo()).resolves.toEqual({ ok: true, data: { version: "0.1.0", stage: "S1" } });
    expect(invoke).toHaveBeenCalledWith("core_info", {});
  });

  it("maps a plain-text rejection to invoke_failed", async () => {
    const { client } = clientWith(() => Promise.reject("Command library not found"));
    await expect(client.library()).resolves.toEqual({
      ok: false,
      error: { code: "invoke_failed", detail: "Command library not found" },
    });
  });

  it("keeps a code-only rejection's code and serialises it as detail", async () => {
    const { client } = clientWith(() => Promise.reject({ code: "parse_failed" }));
    await expect(client.achievements(10)).resolves.toEqual({
      ok: false,
      error: { code: "parse_failed", detail: '{"code":"parse_failed"}' },
    });
  });

  it("never throws when the bridge itself throws", async () => {
    const { client } = clientWith(() => {
      throw new TypeError("bridge gone");
    });
    await expect(client.steamRoot()).resolves.toEqual({ ok: false, error: { code: "invoke_failed", detail: "bridge gone" } });
  });

  it.each([
    ["core", (c: ReturnType<typeof createBridgeClient>) => c.steamRoot(), "steam_root", {}],
    ["collections", (c: ReturnType<typeof createBridgeClient>) => c.collections(), "collections", {}],
    ["achievements", (c: ReturnType<typeof createBridgeClient>) => c.achievements(570), "game_achievements", { appid: 570 }],
    ["badges", (c: ReturnType<typeof createBridgeClient>) => c.badges(570), "game_badges", { appid: 570 }],
    ["the achievement overview", (c: ReturnType<typeof createBridgeClient>) => c.achievementOverview(), "achievement_overview", {}],
  ])("sends %s to its command", async (_name, run, command, args) => {
    const { client, invoke } = clientWith(async () => ({}));
    await run(client);
    expect(invoke).toHaveBeenCalledWith(command, args);
  });

  describe("platforms", () => {
    it.each([
      ["no arguments", undefined, "platforms", { gogUsername: null }],
      ["a user name", { gogUsername: "alice" }, "platforms", { gogUsername: "alice" }],
      ["an empty import list", { gogUsername: "", importPaths: [] }, "platforms", { gogUsername: "" }],
      [
        "import paths and an empty user name",
        { gogUsername: "", importPaths: ["/a b.json", "/c.json"] },
        "import_platforms",
        { paths: ["/a b.json", "/c.json"], gogUsername: "" },
      ],
      ["import paths without a user name", { importPaths: ["/a.json"] }, "import_platforms", { paths: ["/a.json"], gogUsername: null }],
    ])("with %s", async (_name, query, command, args) => {
      const { client, invoke } = clientWith(async () => []);
      await expect(client.platforms(query)).resolves.toEqual({ ok: true, data: [] });
      expect(invoke).toHaveBeenCalledExactlyOnceWith(command, args);
    });
  });

  describe("steamNames", () => {
    it("makes no call for an empty list", async () => {
      const { client, invoke } = clientWith(async () => ({}));
      await expect(client.steamNames([])).resolves.toEqual({});
      expect(invoke).not.toHaveBeenCalled();
    });

    it("passes the map through", async () => {
      const { client, invoke } = clientWith(async () => ({ "10": "Counter-Strike" }));
      await expect(client.steamNames([10, 20])).resolves.toEqual({ "10": "Counter-Strike" });
      expect(invoke).toHaveBeenCalledWith("steam_names", { ids: [10, 20] });
    });

    it("answers an empty map for a null result", async () => {
      const { client } = clientWith(() => Promise.resolve(null));
      await expect(client.steamNames([10])).resolves.toEqual({});
    });

    it("answers null for a failure, so that its ids can be asked again", async () => {
      const { client } = clientWith(() => Promise.reject({ code: "invalid", detail: "x" }));
      await expect(client.steamNames([10])).resolves.toBeNull();
    });
  });
});
