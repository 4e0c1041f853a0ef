import { describe, expect, it } from "vitest";
import { gridColumns } from "@/app";
import {
  COMFORTABLE_LAYOUT,
  COMPACT_LAYOUT,
  fallbackLabel,
  filterGames,
  searchOver,
  shownName,
  sortGames,
  type WallGame,
} from "./libraryView";

function game(appid: number, fields: Partial<WallGame> = {}): WallGame {
  return { appid, name: `Game ${appid}`, nameZh: null, playtimeMinutes: null, installed: true, appType: "game", ...fields };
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

  it.each([false, true])("sorts a game known only by its Chinese name by that name (Chinese names shown: %s)", (chineseNames) => {
    const games = [
      game(3, { name: null, nameZh: "长安十二时辰" }),
      game(9, { name: null, nameZh: null }),
      game(5, { name: "", nameZh: "艾尔登法环" }),
      game(7, { name: "  ", nameZh: null }),
    ];
    // The nameless ones first in the library's order, then ai before chang.
    expect(sortGames(games, "name", chineseNames).map((g) => g.appid)).toEqual([9, 7, 5, 3]);
  });

  it("sorts by the name the cards show", () => {
    const games = [game(1, { name: "Zeta", nameZh: "艾尔登法环" }), game(2, { name: "Alpha", nameZh: "长安十二时辰" }), game(3, { name: "Mid", nameZh: null })];
    expect(sortGames(games, "name", false).map((g) => g.appid)).toEqual([2, 3, 1]);
    // ai, chang, then the Latin name: Chinese collation puts Han first.
    expect(sortGames(games, "name", true).map((g) => g.appid)).toEqual([1, 2, 3]);
  });

  it("puts Chinese names in pinyin order whatever the display setting", () => {
    const games = [
      game(1, { name: null, nameZh: "只狼：影逝二度" }),
      game(2, { name: null, nameZh: "银行" }),
      game(3, { name: null, nameZh: "艾尔登法环" }),
      game(4, { name: null, nameZh: "巫师 3：狂猎" }),
      game(5, { name: null, nameZh: "赛博朋克 2077" }),
    ];
    // ai, sai, wu, yin, zhi: not the order of the characters' code points.
    expect(sortGames(games, "name", false).map((g) => g.appid)).toEqual([3, 5, 4, 2, 1]);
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

  it("finds appids, names and Chinese names containing the query", () => {
    const games = [
      { ...game(730, { name: "Counter" }), nameZh: null },
      { ...game(1730, { name: "Other" }), nameZh: null },
      { ...game(5, { name: "Level 73" }), nameZh: null },
      { ...game(6, { name: "Plain" }), nameZh: "七三 73" },
      { ...game(7, { name: "Plain" }), nameZh: "七三" },
    ];
    expect(filterGames(games, { ...everything, search: " 73 " }).map((g) => g.appid)).toEqual([730, 1730, 5, 6]);
  });

  it("matches names ignoring case", () => {
    const games = [game(1, { name: "Portal 2" }), game(2, { name: null })];
    expect(filterGames(games, { ...everything, search: "PORTAL" }).map((g) => g.appid)).toEqual([1]);
  });
});

describe("the wall's columns", () => {
  it.each([
    [1000, 6],
    [140, 1],
    [0, 1],
    [150, 1],
    [316, 2],
    [315, 1],
  ])("an inner width of %ipx gives %i columns", (width, columns) => {
    expect(gridColumns(width, COMFORTABLE_LAYOUT)).toBe(columns);
  });

  it("fits more compact cards into the same width", () => {
    expect(gridColumns(1000, COMPACT_LAYOUT)).toBe(7);
  });
});

describe("card texts", () => {
  it("labels a game without a usable name by its appid", () => {
    expect(fallbackLabel({ appid: 7, name: null })).toBe("#7");
    expect(fallbackLabel({ appid: 7, name: "" })).toBe("#7");
  });
});

describe("Chinese names", () => {
  const library = [
    game(1245620, { name: "ELDEN RING", nameZh: "艾尔登法环" }),
    game(292030, { name: "The Witcher 3: Wild Hunt", nameZh: "巫师 3：狂猎" }),
    game(1091500, { name: "Cyberpunk 2077", nameZh: "赛博朋克 2077" }),
    game(814380, { name: "Sekiro: Shadows Die Twice", nameZh: "只狼：影逝二度" }),
    game(570, { name: "Dota 2", nameZh: null }),
    game(2, { name: "Zeta", nameZh: "" }),
    game(3, { name: null, nameZh: "长安十二时辰" }),
    game(4, { name: "Bank", nameZh: "银行" }),
  ];
  const search = (text: string) => filterGames(library, { ...everything, search: text }).map((g) => g.appid);

  it("shows the Chinese name only when the setting is on and the name is not empty", () => {
    expect(shownName(library[0], true)).toBe("艾尔登法环");
    expect(shownName(library[0], false)).toBe("ELDEN RING");
    expect(shownName(library[4], true)).toBe("Dota 2");
    expect(shownName(library[5], true)).toBe("Zeta");
    expect(fallbackLabel({ appid: 3, name: null, nameZh: "长安十二时辰" }, true)).toBe("长安十二时辰");
    expect(fallbackLabel({ appid: 3, name: null, nameZh: "长安十二时辰" }, false)).toBe("长安十二时辰");
  });

  it.each([
    ["艾尔登", [1245620]],
    ["狂猎", [292030]],
    ["aierdeng", [1245620]],
    ["AiErDeng", [1245620]],
    ["ai er deng", [1245620]],
    ["rdengfa", [1245620]],
    ["aedfh", [1245620]],
    ["edf", [1245620]],
    ["wushi3", [292030]],
    ["ws3kl", [292030]],
    ["sbpk2077", [1091500]],
    ["zhilang", [814380]],
    ["yingshierdu", [814380]],
    // 长 reads chang and zhang, 行 hang and xing: every reading counts.
    ["changan", [3]],
    ["zhangan", [3]],
    ["casesc", [3]],
    ["zases", [3]],
    ["yinhang", [4]],
    ["yinxing", [4]],
    ["yx", [4]],
    ["yh", [4]],
    ["shiershi", [3]],
    ["ersh", [3]],
  ])("finds %s", (text, expected) => {
    expect(search(text)).toEqual(expected);
  });

  it.each(["aierdengx", "aedfhx", "changzhang", "yinhangx", "xyz", "zhiwu"])("does not find %s", (text) => {
    expect(search(text)).toEqual([]);
  });

  it.each([
    ["typing and taking back", ["a", "ai", "aie", "aier", "aierd", "aierdeng", "aierde", "aier", "", "y", "yx", "yin", "yinh", "yinhang", "yinhan", "Y"]],
    ["digits, then letters after them", ["2", "20", "207", "2077", "20", "2", "2a", "s", "sb", "sbpk", "sbpk2077", "sbpk207"]],
    ["blanks and Chinese", ["ai", "ai ", "ai e", "ai er", "ai erd", "艾", "艾尔", "艾尔登", "艾", "狂", "狂猎", "  "]],
  ])("gives what the full filter gives while %s", (_label, typed) => {
    for (const checks of [{ installedOnly: false, gamesOnly: false }, { installedOnly: true, gamesOnly: true }]) {
      const games = sortGames(library, "name", true);
      const search = searchOver(games, checks);
      for (const text of typed) {
        expect(search(text).map((g) => g.appid), text).toEqual(filterGames(games, { ...checks, search: text }).map((g) => g.appid));
      }
    }
  });

  it("finds names and appids as well as Chinese names", () => {
    expect(search("ring")).toEqual([1245620]);
    expect(search("570")).toEqual([570]);
  });

  it("sorts the shown names in pinyin order when the setting is on", () => {
    const chinese = sortGames(library, "name", true)
      .map((g) => shownName(g, true))
      .filter((name) => name !== null && /^\p{Script=Han}/u.test(name));
    // ai, sai, wu, yin, zhi: not the order of the characters' code points.
    expect(chinese.filter((name) => name !== "长安十二时辰")).toEqual([
      "艾尔登法环",
      "赛博朋克 2077",
      "巫师 3：狂猎",
      "银行",
      "只狼：影逝二度",
    ]);
    // With the setting off the cards show the names; 长安十二时辰 has none.
    expect(sortGames(library, "name", false).map((g) => g.appid)).toEqual([3, 4, 1091500, 570, 1245620, 814380, 292030, 2]);
  });
});
