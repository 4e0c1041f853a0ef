import { describe, expect, it } from "vitest";
import type { PlatformGame } from "@/api/types";
import { editionFreeTitle, isLauncherHidden, isOnSteam, platformCards, shownPlatformCards, steamMatchOf } from "./platformCards";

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

describe("launcher-hidden cards", () => {
  const marked = (id: string, hidden: boolean | null) => entry(id, `Game ${id}`, { hidden });

  it.each([
    ["hidden in its launcher", [true], true],
    ["shown in its launcher", [false], false],
    ["from a source that keeps no such mark", [null], false],
    ["hidden in one launcher and shown in another", [true, false], false],
    ["hidden where known, unknown elsewhere", [true, null], true],
  ])("a card %s is hidden: %s", (_case, flags, hidden) => {
    const editions = (flags as (boolean | null)[]).map((flag, index) => marked(String(index), flag));
    expect(isLauncherHidden({ editions })).toBe(hidden);
  });

  it("leaves the hidden cards out of the cards every count counts", () => {
    const shown = shownPlatformCards([marked("1", true), marked("2", false), entry("3", "Other")]);
    expect(shown.map((card) => card.entry.sourceId)).toEqual(["2", "3"]);
  });
});
