// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  chineseSupportText,
  deckLabel,
  hasChinese,
  hasFacts,
  makersOf,
  ownedNeverInstalled,
  releaseDateText,
  releaseYearOf,
} from "./gameFacts";
import type { ChineseSupport } from "@/api/types";

const support = (interfaceToo: boolean, subtitles: boolean, audio: boolean): ChineseSupport => ({
  interface: interfaceToo,
  subtitles,
  audio,
});

describe("game facts", () => {
  it.each([
    [support(true, true, true), true, "界面、字幕、语音"],
    [support(false, true, false), true, "字幕"],
    [support(false, false, true), true, "语音"],
    [support(false, false, false), false, "不支持"],
    [null, false, null],
    [undefined, false, null],
  ])("Simplified Chinese %j: offered %s, shown as %s", (chineseSupport, offered, text) => {
    expect(hasChinese({ chineseSupport })).toBe(offered);
    expect(chineseSupportText({ chineseSupport })).toBe(text);
  });

  it.each([
    ["2020-03-05", 2020, "2020年3月5日"],
    ["1998-11-19", 1998, "1998年11月19日"],
    [null, null, null],
    ["soon", null, null],
    [undefined, null, null],
  ])("release date %s: year %s, shown as %s", (releaseDate, year, text) => {
    expect(releaseYearOf({ releaseDate })).toBe(year);
    expect(releaseDateText({ releaseDate })).toBe(text);
  });

  it("names the Deck states in Chinese and leaves an unrated game without one", () => {
    expect([deckLabel({ deckStatus: "verified" }), deckLabel({ deckStatus: "playable" }), deckLabel({ deckStatus: "unsupported" })]).toEqual([
      "已验证",
      "可游玩",
      "不支持",
    ]);
    expect(deckLabel({ deckStatus: null })).toBeNull();
  });

  it("lists a maker who both developed and published a game once", () => {
    expect(makersOf({ developers: ["A", "B"], publishers: ["B", "C"] })).toEqual(["A", "B", "C"]);
    expect(makersOf({ publishers: ["C"] })).toEqual(["C"]);
    expect(makersOf({})).toEqual([]);
  });

  it("tells a record with facts from one without", () => {
    expect(hasFacts({})).toBe(false);
    expect(hasFacts({ genres: [], features: [], developers: [], publishers: [], releaseDate: null, reviewPercent: null, deckStatus: null, chineseSupport: null })).toBe(false);
    expect(hasFacts({ reviewPercent: 0 })).toBe(true);
    expect(hasFacts({ genres: ["动作"] })).toBe(true);
  });

  it.each([
    [{ steamOwned: true, installed: false, lastPlayedAt: null, playtimeMinutes: null }, true],
    [{ steamOwned: true, installed: false, lastPlayedAt: null, playtimeMinutes: 0 }, true],
    [{ steamOwned: true, installed: false, lastPlayedAt: "2024-01-01T00:00:00Z", playtimeMinutes: 30 }, false],
    [{ steamOwned: true, installed: false, lastPlayedAt: null, playtimeMinutes: 12 }, false],
    [{ steamOwned: true, installed: true, lastPlayedAt: null, playtimeMinutes: null }, false],
    [{ steamOwned: false, installed: false, lastPlayedAt: null, playtimeMinutes: null }, false],
    [{ steamOwned: null, installed: false, lastPlayedAt: null, playtimeMinutes: null }, false],
  ])("%j is owned and never installed: %s", (game, expected) => {
    expect(ownedNeverInstalled(game)).toBe(expected);
  });
});
