// @vitest-environment node
import { describe, expect, it } from "vitest";
import { appTypeLabel, canPlay, countedGames, gamesOf, installLabel, installStateText, isGameType } from "./gameRules";
import type { InstallState } from "@/api/types";

describe("game rules", () => {
  it.each([
    [null, true],
    ["", true],
    ["Game", true],
    ["GAME", true],
    ["Tool", false],
    ["Music", false],
    ["DLC", false],
    ["shortcut", true],
  ])("%s counts as a game: %s", (appType, counted) => {
    expect(isGameType(appType)).toBe(counted);
  });

  it("counts the games of a library the same way", () => {
    expect(gamesOf([{ appType: "Game" }, { appType: null }, { appType: "Tool" }, { appType: "music" }])).toHaveLength(2);
  });

  it.each([
    ["Game", "游戏"],
    ["Application", "软件"],
    ["Tool", "工具"],
    ["Music", "原声"],
    ["DLC", "DLC"],
    ["Demo", "试玩版"],
    ["Something", "Something"],
  ])("names the type %s %s", (appType, label) => {
    expect(appTypeLabel(appType)).toBe(label);
  });

  it.each<[InstallState | null | undefined, boolean | null, string | null]>([
    ["installed", true, "已装"],
    ["updateRequired", true, "需要更新"],
    ["downloading", false, "下载中"],
    ["paused", false, "已暂停"],
    ["queued", false, "排队中"],
    [null, null, null],
    // A server that predates the state: its installed games are installed.
    [undefined, true, "已装"],
    [undefined, false, null],
  ])("labels the state %s (installed %s) %s", (installState, installed, label) => {
    expect(installLabel({ installState, installed })).toBe(label);
  });

  it("says in the dialog that a download is not finished", () => {
    expect(installStateText({ installState: "downloading", installed: false })).toBe("下载中（未装完）");
    expect(installStateText({ installState: null, installed: false })).toBe("未安装");
    expect(installStateText({ installState: null, installed: null })).toBeNull();
  });
});

describe("canPlay", () => {
  it.each([
    [{ installed: true }, true],
    [{ installed: null }, false],
    [{ installed: true, installState: "installed" }, true],
    [{ installed: true, installState: "updateRequired" }, true],
    [{ installed: true, installState: "downloading" }, false],
    [{ installed: false, installState: null }, false],
  ] as const)("%o gives %s", (fields, expected) => {
    expect(canPlay(fields)).toBe(expected);
  });
});

describe("countedGames", () => {
  it("counts games only, leaves hidden ones out and says how many", () => {
    const library = [
      { appid: 1, appType: "Game" },
      { appid: 2, appType: "Tool" },
      { appid: 3, appType: null },
      { appid: 4, appType: "game" },
      { appid: 5, appType: "Application" },
    ];
    const counted = countedGames(library, new Set([4, 2]));
    expect(counted.games.map((game) => game.appid)).toEqual([1, 3]);
    expect(counted.hidden).toBe(1);
  });
});
