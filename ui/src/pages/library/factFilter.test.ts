// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { SteamGame } from "@/api";
import { steamGame } from "@/test/steamGame";
import { factChoices, filterByFacts, NO_FACT_FILTER, type FactFilter } from "./factFilter";
import { sortByExtraKey } from "./organise";

const game = (appid: number, fields: Partial<SteamGame> = {}) => steamGame(appid, { installed: false, ...fields });

const zh = (interfaceToo: boolean, subtitles: boolean, audio: boolean) => ({ interface: interfaceToo, subtitles, audio });

const LIBRARY = [
  game(1, { genres: ["动作", "独立"], features: ["Steam 成就"], developers: ["Red Hook"], publishers: ["Red Hook"], releaseDate: "2020-09-17", reviewPercent: 97, deckStatus: "verified", chineseSupport: zh(true, true, false), installed: true }),
  game(2, { genres: ["策略"], developers: ["Klei"], publishers: ["Klei"], releaseDate: "2013-04-23", reviewPercent: 96, deckStatus: "playable", chineseSupport: zh(false, true, false) }),
  game(3, { genres: ["动作"], developers: ["Studio"], publishers: ["Big Publisher"], releaseDate: "2020-01-02", reviewPercent: 72, deckStatus: "unsupported", chineseSupport: zh(false, false, false), lastPlayedAt: "2023-01-01T00:00:00Z" }),
  game(4, { genres: [], chineseSupport: null, deckStatus: null }),
  game(5),
];

const ids = (games: readonly { appid: number }[]) => games.map((entry) => entry.appid);
const only = (patch: Partial<FactFilter>): FactFilter => ({ ...NO_FACT_FILTER, ...patch });

describe("the filters by what a game is", () => {
  it.each<[string, Partial<FactFilter>, number[]]>([
    ["nothing set", {}, [1, 2, 3, 4, 5]],
    ["支持简体中文 (interface or subtitles or audio)", { chinese: true }, [1, 2]],
    ["a genre", { genre: "动作" }, [1, 3]],
    ["a feature", { feature: "Steam 成就" }, [1]],
    ["a developer, without case", { maker: "klei" }, [2]],
    ["a publisher", { maker: "big pub" }, [3]],
    ["Deck verified", { deck: "verified" }, [1]],
    ["Deck verified or playable", { deck: "works" }, [1, 2]],
    ["Deck not rated", { deck: "unknown" }, [4, 5]],
    ["a release year", { year: 2020 }, [1, 3]],
    ["reviews of 95% and more", { review: "95" }, [1, 2]],
    ["not installed", { notInstalled: true }, [2, 3, 4, 5]],
    ["owned and never installed", { neverInstalled: true }, [2, 4, 5]],
    ["Chinese and a genre together", { chinese: true, genre: "动作" }, [1]],
  ])("%s", (_, patch, expected) => {
    expect(ids(filterByFacts(LIBRARY, only(patch)))).toEqual(expected);
  });

  it("gives the same list back when nothing is set", () => {
    expect(filterByFacts(LIBRARY, NO_FACT_FILTER)).toBe(LIBRARY);
  });

  it("offers the library's genres by count, its features and its years latest first", () => {
    const choices = factChoices(LIBRARY);
    expect(choices.genres).toEqual([
      { value: "动作", count: 2 },
      { value: "策略", count: 1 },
      { value: "独立", count: 1 },
    ]);
    expect(choices.features).toEqual([{ value: "Steam 成就", count: 1 }]);
    expect(choices.years).toEqual([
      { value: 2020, count: 2 },
      { value: 2013, count: 1 },
    ]);
    expect(choices.any).toBe(true);
    expect(factChoices([game(9)]).any).toBe(false);
  });

  it.each<["released" | "review", number[]]>([
    ["released", [1, 3, 2, 4, 5]],
    ["review", [1, 2, 3, 4, 5]],
  ])("sorts by %s, games without the fact last in the library's order", (sort, expected) => {
    expect(ids(sortByExtraKey([...LIBRARY].reverse(), sort)).slice(0, 3)).toEqual(expected.slice(0, 3));
    expect(ids(sortByExtraKey(LIBRARY, sort))).toEqual(expected);
  });
});
