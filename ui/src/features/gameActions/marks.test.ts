import { describe, expect, it } from "vitest";
import { mergeStoredMarks, useMarksStore } from "./marks";

describe("mergeStoredMarks", () => {
  const current = useMarksStore.getState();

  it.each([
    [{ favourites: [570, 570, 10], hidden: [228980] }, [570, 10], [228980]],
    [{ favourites: [0, -1, 1.5, "570", 4294967296], hidden: "228980" }, [], []],
    [null, [], []],
    ["garbage", [], []],
  ])("restores %j as favourites %j and hidden %j", (stored, favourites, hidden) => {
    const merged = mergeStoredMarks(stored, current);
    expect(merged.favourites).toEqual(favourites);
    expect(merged.hidden).toEqual(hidden);
    expect(typeof merged.toggleFavourite).toBe("function");
  });
});
