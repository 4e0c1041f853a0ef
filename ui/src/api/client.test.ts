// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { commandNames } from "./commands";
import { createCommandClient } from "./client";
import { readPlatforms } from "./hooks";
import { fetchSteamNames } from "./steamNames";

function clientWith(answer: (command: string, args?: Record<string, unknown>) => Promise<unknown>) {
  const invoke = vi.fn(answer);
  return { invoke, client: createCommandClient({ invoke }) };
}

describe("command client", () => {
  it("wraps a resolved value as success", async () => {
    const { client, invoke } = clientWith(async () => ({ version: "0.1.0", stage: "S1" }));
    await expect(client.core_info()).resolves.toEqual({ ok: true, data: { version: "0.1.0", stage: "S1" } });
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
    await expect(client.game_achievements({ appid: 10 })).resolves.toEqual({
      ok: false,
      error: { code: "parse_failed", detail: '{"code":"parse_failed"}' },
    });
  });

  it("never throws when the transport itself throws", async () => {
    const { client } = clientWith(() => {
      throw new TypeError("transport gone");
    });
    await expect(client.steam_root()).resolves.toEqual({ ok: false, error: { code: "invoke_failed", detail: "transport gone" } });
  });

  it("has one call per command of the list, each sent under its name", async () => {
    const { client, invoke } = clientWith(async () => ({}));
    expect(Object.keys(client)).toEqual(commandNames);
    for (const name of commandNames) {
      const call = client[name] as (args?: object) => Promise<unknown>;
      await call({ probe: name });
      expect(invoke).toHaveBeenLastCalledWith(name, { probe: name });
    }
    await client.library();
    expect(invoke).toHaveBeenLastCalledWith("library", {});
  });

  it.each([
    ["achievements", (c: ReturnType<typeof createCommandClient>) => c.game_achievements({ appid: 570 }), "game_achievements", { appid: 570 }],
    ["badges", (c: ReturnType<typeof createCommandClient>) => c.game_badges({ appid: 570 }), "game_badges", { appid: 570 }],
    ["a launch", (c: ReturnType<typeof createCommandClient>) => c.launch_game({ mediaKey: "k", action: "store" }), "launch_game", { mediaKey: "k", action: "store" }],
  ])("sends %s with its arguments", async (_name, run, command, args) => {
    const { client, invoke } = clientWith(async () => ({}));
    await run(client);
    expect(invoke).toHaveBeenCalledWith(command, args);
  });

  describe("readPlatforms", () => {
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
      await expect(readPlatforms(client, query)).resolves.toEqual({ ok: true, data: [] });
      expect(invoke).toHaveBeenCalledExactlyOnceWith(command, args);
    });
  });

  describe("fetchSteamNames", () => {
    it("makes no call for an empty list", async () => {
      const { client, invoke } = clientWith(async () => ({}));
      await expect(fetchSteamNames(client, [])).resolves.toEqual({});
      expect(invoke).not.toHaveBeenCalled();
    });

    it("passes the map through", async () => {
      const { client, invoke } = clientWith(async () => ({ "10": "Counter-Strike" }));
      await expect(fetchSteamNames(client, [10, 20])).resolves.toEqual({ "10": "Counter-Strike" });
      expect(invoke).toHaveBeenCalledWith("steam_names", { ids: [10, 20] });
    });

    it("answers an empty map for a null result", async () => {
      const { client } = clientWith(() => Promise.resolve(null));
      await expect(fetchSteamNames(client, [10])).resolves.toEqual({});
    });

    it("answers null for a failure, so that its ids can be asked again", async () => {
      const { client } = clientWith(() => Promise.reject({ code: "invalid", detail: "x" }));
      await expect(fetchSteamNames(client, [10])).resolves.toBeNull();
    });
  });
});
