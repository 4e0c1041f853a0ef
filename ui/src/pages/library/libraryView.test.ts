import { describe, expect, it } from "vitest";
import {
  COMPACT_LAYOUT,
  columnsFor,
  fallbackLabel,
  filterGames,
  sortGames,
  type WallGame,
} from "./libraryView";

function game(appid: number, fields: Partial<WallGame> = {}): WallGame {
  return { appid, name: `Game ${appid}`, playtimeMinutes: null, installed: true, appType: "game", ...fields };
}

const everything = { search: "", installedOnly: false, gamesOnly: false };

describe("sortGames", () => {
  it("puts played games first by descending time and unplayed ones after by appid", () => {
    const games = [
      game(1, { playtimeMinutes: 5 }),
      game(20),
      game(3, { playtimeMinutes: 100 }),
      game(10),
    ];
    expect(sortGames(games, "playtime").map((g) => g.appid)).toEqual([3, 1, 10, 20]);
  });

  it("keeps the library order for equal play times", () => {
    const games = [game(9, { playtimeMinutes: 60 }), game(2, { playtimeMinutes: 60 }), game(5, { playtimeMinutes: 60 })];
    expect(sortGames(games, "playtime").map((g) => g.appid)).toEqual([9, 2, 5]);
  });

  it("sorts by name with nameless games first and leaves the input untouched", () => {
    const games = [game(1, { name: "beta" }), game(2, { name: null }), game(3, { name: "Alpha" })];
    expect(sortGames(games, "name").map((g) => g.appid)).toEqual([2, 3, 1]);
    expect(games.map((g) => g.appid)).toEqual([1, 2, 3]);
  });
});

describe("filterGames", () => {
  it.each([
    ["null type", null, true],
    ["empty type", "", true],
    ["game in capitals", "GAME", true],
    ["tool", "Tool", false],
    ["demo", "demo", false],
  ])("with games only, a %s is shown: %s", (_label, appType, shown) => {
    const result = filterGames([game(1, { appType })], { ...everything, gamesOnly: true });
    expect(result.length === 1).toBe(shown);
  });

  it("keeps only games whose installed flag is exactly true when asked", () => {
    const games = [game(1, { installed: true }), game(2, { installed: false }), game(3, { installed: null })];
    expect(filterGames(games, { ...everything, installedOnly: true }).map((g) => g.appid)).toEqual([1]);
  });

  it("finds appids and names containing the query but not Chinese names", () => {
    const games = [
      { ...game(730, { name: "Counter" }), nameZh: null },
      { ...game(1730, { name: "Other" }), nameZh: null },
      { ...game(5, { name: "Level 73" }), nameZh: null },
      { ...game(6, { name: "Plain" }), nameZh: "七三 73" },
    ];
    expect(filterGames(games, { ...everything, search: " 73 " }).map((g) => g.appid)).toEqual([730, 1730, 5]);
  });

  it("matches names ignoring case", () => {
    const games = [game(1, { name: "Portal 2" }), game(2, { name: null })];
    expect(filterGames(games, { ...everything, search: "PORTAL" }).map((g) => g.appid)).toEqual([1]);
  });
});

describe("columnsFor", () => {
  it.each([
    [1000, 6],
    [140, 1],
    [0, 1],
    [150, 1],
    [316, 2],
    [315, 1],
  ])("an inner width of %ipx gives %i columns", (width, columns) => {
    expect(columnsFor(width)).toBe(columns);
  });

  it("fits more compact cards into the same width", () => {
    expect(columnsFor(1000, COMPACT_LAYOUT)).toBe(7);
  });
});

describe("card texts", () => {
  it("labels a nameless game by its appid but keeps an empty name", () => {
    expect(fallbackLabel({ appid: 7, name: null })).toBe("#7");
    expect(fallbackLabel({ appid: 7, name: "" })).toBe("");
  });
});
