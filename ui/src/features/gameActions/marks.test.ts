import { afterEach, describe, expect, it } from "vitest";
import { createCommandClient } from "@/api";
import { fakeCommands } from "@/test/pageHarness";
import { MARKS_STORAGE_KEY, loadMarks, mergeStoredMarks, resetMarksForTesting, splitMarkKeys, useMarksStore } from "./marks";

afterEach(() => {
  resetMarksForTesting();
  localStorage.clear();
});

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

describe("splitMarkKeys", () => {
  it("reads Steam keys as appids and keeps the others as they are", () => {
    expect(splitMarkKeys(["steam:570", "epic|ns:item", "steam:570", "steam:0", "steam:x"])).toEqual({
      appids: [570],
      others: ["epic|ns:item", "steam:0", "steam:x"],
    });
  });
});

function settingsCommands(stored: { favourites: string[]; hidden: string[] }) {
  let file = { steamRoot: null, theme: null, ...stored };
  const commands = fakeCommands({
    settings: () => file,
    update_settings: (changes: Record<string, unknown>) => (file = { ...file, ...changes }),
  });
  return { commands, file: () => file, client: createCommandClient({ invoke: commands.invoke }) };
}

describe("loadMarks", () => {
  it("reads the settings file and writes every change back there", async () => {
    const { client, file } = settingsCommands({ favourites: ["steam:10", "epic|a"], hidden: [] });
    await loadMarks(client);
    expect(useMarksStore.getState().favourites).toEqual([10]);
    useMarksStore.getState().toggleHidden(20);
    useMarksStore.getState().toggleFavourite(10);
    await new Promise((done) => setTimeout(done, 0));
    expect(file().hidden).toEqual(["steam:20"]);
    // The platform record's mark stays.
    expect(file().favourites).toEqual(["epic|a"]);
  });

  it("moves the marks an earlier version kept in local storage into the file once", async () => {
    localStorage.setItem(MARKS_STORAGE_KEY, JSON.stringify({ state: { favourites: [30], hidden: [40] }, version: 0 }));
    const { client, file, commands } = settingsCommands({ favourites: ["steam:10"], hidden: [] });
    await loadMarks(client);
    expect(file().favourites).toEqual(["steam:10", "steam:30"]);
    expect(file().hidden).toEqual(["steam:40"]);
    expect(localStorage.getItem(MARKS_STORAGE_KEY)).toBeNull();
    await loadMarks(client);
    expect(commands.callsOf("update_settings")).toHaveLength(1);
  });
});
