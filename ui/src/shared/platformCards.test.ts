import { describe, expect, it } from "vitest";
import type { PlatformGame } from "@/api/types";
import { editionFreeTitle, isOnSteam, platformCards, steamMatchOf } from "./platformCards";

function entry(id: string, title: string, extra: Partial<PlatformGame> = {}): PlatformGame {
  return {
    mediaKey: `xbox|${id}`,
    source: "xbox",
    sourceId: id,
    title,
    owned: null,
    playtimeMinutes: null,
    coverUrl: null,
    steamOwned: null,
    steamAppId: null,
    steamMatchName: null,
    steamMatch: null,
    ...extra,
  };
}

describe("editionFreeTitle", () => {
  it.each([
    ["Control", "control"],
    ["Control Ultimate Edition", "control"],
    ["Control Ultimate Edition - Xbox Series X|S", "control"],
    ["控制 终极版", "控制"],
    ["DOOM Eternal Standard Edition (PC)", "doometernal"],
    ["ＤＯＯＭ", "doom"],
    ["DOOM 3", "doom3"],
    ["哈迪斯II", "哈迪斯ii"],
    ["Edition", "edition"],
  ])("%s → %s", (title, key) => expect(editionFreeTitle(title)).toBe(key));
});

describe("platformCards", () => {
  it("puts the editions of one game of one store on one card and keeps sequels apart", () => {
    const cards = platformCards([
      entry("a", "控制"),
      entry("b", "Hades"),
      entry("c", "控制 终极版", { steamOwned: true, steamAppId: 870780, steamMatch: "exact" }),
      entry("d", "哈迪斯II"),
      entry("e", "Hades", { source: "epic", mediaKey: "epic|e" }),
      entry("f", "控制"),
    ]);
    expect(cards.map((card) => card.entry.mediaKey)).toEqual(["xbox|c", "xbox|b", "xbox|d", "epic|e"]);
    expect(cards[0].editions.map((edition) => edition.mediaKey)).toEqual(["xbox|a", "xbox|c", "xbox|f"]);
  });
});

describe("the Steam match", () => {
  it("is on Steam only when exact and owned; older servers' matches are exact", () => {
    expect(isOnSteam(entry("a", "x", { steamOwned: true, steamMatch: "exact" }))).toBe(true);
    expect(isOnSteam(entry("a", "x", { steamOwned: null, steamAppId: 1, steamMatch: "likely" }))).toBe(false);
    expect(steamMatchOf(entry("a", "x", { steamOwned: true, steamMatch: undefined }))).toBe("exact");
    expect(steamMatchOf(entry("a", "x", { steamMatch: undefined }))).toBeNull();
  });
});
