// @vitest-environment node
import { describe, expect, it } from "vitest";
import { choiceField, flagField, idField, readSearch, textField, writeSearch, yearField, type SearchSchema } from "./searchState";

interface View {
  q: string;
  games: boolean;
  sort: "playtime" | "name";
  game: number | null;
  year: number | null;
}

const schema: SearchSchema<View> = {
  q: textField(),
  games: flagField(true),
  sort: choiceField(["playtime", "name"] as const, "playtime"),
  game: idField(),
  year: yearField(),
};

describe("view state in the address", () => {
  it.each([
    ["", { q: "", games: true, sort: "playtime", game: null, year: null }],
    ["?q=%E8%89%BE%E5%B0%94&games=0&sort=name&game=570&year=2020", { q: "艾尔", games: false, sort: "name", game: 570, year: 2020 }],
    // Malformed values read as their defaults.
    ["?games=maybe&sort=size&game=-3&year=20", { q: "", games: true, sort: "playtime", game: null, year: null }],
    ["?game=0&year=3000", { q: "", games: true, sort: "playtime", game: null, year: null }],
  ] as [string, View][])("reads %s", (search, state) => {
    expect(readSearch(schema, search)).toEqual(state);
  });

  it("writes only what differs from the defaults and keeps parameters it does not know", () => {
    expect(writeSearch(schema, { q: "", games: true, sort: "playtime", game: null, year: null })).toBe("");
    expect(writeSearch(schema, { q: "a b", games: false, sort: "playtime", game: 10, year: 1998 }, "?fav=1&q=old")).toBe(
      "?fav=1&q=a+b&games=0&game=10&year=1998",
    );
  });

  it("round-trips", () => {
    const state: View = { q: "黑神话 wukong", games: false, sort: "name", game: 2358720, year: 2024 };
    expect(readSearch(schema, writeSearch(schema, state))).toEqual(state);
  });
});
