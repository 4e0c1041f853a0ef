import { describe, expect, it } from "vitest";
import type { SteamCollection } from "@/api";
import { steamMarksOf } from "./steamMarks";

// The collections command's answer for a real cloud-storage file of the Steam
// client: its hidden games and an empty favourites collection, plus one of
// the user's own.
const COLLECTIONS: SteamCollection[] = [
  { id: "favorite", name: "Избранное", native: true, dynamic: false, appids: [], removed: 0, updatedAt: 1572598968, filterSpec: null },
  { id: "hidden", name: "Скрыто", native: true, dynamic: false, appids: [1069740, 1677740], removed: 0, updatedAt: 1699452446, filterSpec: null },
  { id: "uc-abc", name: "RPG", native: false, dynamic: false, appids: [570], removed: 0, updatedAt: 1, filterSpec: null },
];

describe("steamMarksOf", () => {
  it("takes Steam's favourite and hidden collections by their ids, whatever their language", () => {
    const marks = steamMarksOf(COLLECTIONS);
    expect([...marks.hidden]).toEqual([1069740, 1677740]);
    expect([...marks.favourites]).toEqual([]);
    expect(steamMarksOf([{ ...COLLECTIONS[0], appids: [10] }]).favourites.has(10)).toBe(true);
  });

  it("marks nothing before the collections are known or without them", () => {
    expect(steamMarksOf(undefined).hidden.size).toBe(0);
    expect(steamMarksOf([COLLECTIONS[2]]).favourites.size).toBe(0);
  });
});
