import { describe, expect, it } from "vitest";
import {
  countBySource,
  countByTag,
  entryTitle,
  filterPlatforms,
  launcherMarkTexts,
  foldNotes,
  libraryNamesById,
  mediaKeyHash,
  parsePathList,
  platformLabel,
} from "./platformsView";

function entry(title: string, source: string, steamAppId: number | null = null) {
  return { title, source, mediaKey: `${source}:${title}`, steamAppId };
}

describe("mediaKeyHash", () => {
  it.each([
    ["", 0],
    ["a", 97],
    ["ab", 97 * 31 + 98],
  ])("hashes %o to %i", (text, hash) => {
    expect(mediaKeyHash(text)).toBe(hash);
  });

  it("wraps at 32 bits and stays below 100 000 for long keys", () => {
    const hash = mediaKeyHash("epic:".repeat(200));
    expect(hash).toBeGreaterThanOrEqual(0);
    expect(hash).toBeLessThan(100_000);
    expect(Number.isInteger(hash)).toBe(true);
  });
});

describe("launcher marks", () => {
  const marked = (hidden: boolean | null, fields: object = {}) => ({ ...entry("G", "gog"), hidden, ...fields });
  const card = (...editions: ReturnType<typeof marked>[]) => ({ entry: editions[0], editions });

  it("counts the cards of each tag once, in the order the tags first occur", () => {
    const cards = [
      card(marked(null, { tags: ["RPG"] }), marked(null, { tags: ["RPG", "通关"] })),
      card(marked(null, { tags: ["通关"] })),
      card(marked(null)),
    ];
    expect(countByTag(cards)).toEqual([
      { tag: "RPG", count: 1 },
      { tag: "通关", count: 2 },
    ]);
  });

  it("names the launcher of each read-only mark", () => {
    expect(launcherMarkTexts(marked(true, { favorite: true, marksBy: ["lutris"] }))).toEqual([
      "Lutris 里已收藏",
      "Lutris 里已隐藏",
    ]);
    expect(launcherMarkTexts(marked(true, { favorite: null, marksBy: ["gog"] }))).toEqual(["GOG GALAXY 里已隐藏"]);
    expect(launcherMarkTexts(marked(false, { favorite: false, marksBy: ["lutris"] }))).toEqual([]);
    expect(launcherMarkTexts(marked(null, { favorite: true, marksBy: ["lutris", "gog"] }))).toEqual([
      "Lutris、GOG GALAXY 里已收藏",
    ]);
  });
});

describe("filterPlatforms", () => {
  type Entry = ReturnType<typeof entry> & { steamMatchName?: string | null; tags?: string[] };
  const card = (shown: Entry, ...others: Entry[]) => ({ entry: shown, editions: [shown, ...others] });
  const entries = [
    card(entry("Halo", "xbox")),
    card(entry("Fortnite", "epic")),
    card(entry("Forza", "xbox"), entry("Forza Horizon Deluxe", "xbox")),
    card({ ...entry("Witcher", "gog"), tags: ["RPG", "通关"] }),
    card({ ...entry("Hades", "epic", 1145360), steamMatchName: "Hades" }),
    card({ ...entry("", "psplus", 570), steamMatchName: null }),
  ];
  const steamNames = new Map([
    [1145360, ["Hades", "哈迪斯"]],
    [570, ["Dota 2", "刀塔2"]],
  ]);

  it.each([
    ["a platform key, even when no title has it", " XBOX ", "", ["Halo", "Forza"]],
    ["a platform's label", "game pass", "", ["Halo", "Forza"]],
    ["a title, ignoring case", "for", "", ["Fortnite", "Forza"]],
    ["any edition's title", "horizon", "", ["Forza"]],
    ["the matched Steam game's Chinese name", "哈迪斯", "", ["Hades"]],
    ["the Steam name of an entry without a title", "dota", "", [""]],
    ["nothing typed: every entry in order", "  ", "", entries.map((e) => e.entry.title)],
    ["the chosen platform only", "", "xbox", ["Halo", "Forza"]],
    ["the chosen platform and the search together", "fo", "xbox", ["Forza"]],
    ["a search that names another platform's game", "witcher", "xbox", []],
    ["a launcher's tag", "通关", "", ["Witcher"]],
  ])("finds by %s", (_case, search, source, titles) => {
    expect(filterPlatforms(entries, { search, source, tag: "" }, steamNames).map((e) => e.entry.title)).toEqual(titles);
  });

  it("keeps the cards of the chosen tag, with the search and platform", () => {
    const titles = (tag: string, search = "", source = "") =>
      filterPlatforms(entries, { search, source, tag }).map((e) => e.entry.title);
    expect(titles("RPG")).toEqual(["Witcher"]);
    expect(titles("RPG", "halo")).toEqual([]);
    expect(titles("RPG", "", "xbox")).toEqual([]);
    expect(titles("rpg")).toEqual([]);
  });

  it("reads both names of the library games, leaving out names it does not have", () => {
    const names = libraryNamesById([
      { appid: 1, name: "Hades", nameZh: "哈迪斯" },
      { appid: 2, name: "Dota 2", nameZh: null },
      { appid: 3, name: null, nameZh: null },
    ]);
    expect([...names]).toEqual([
      [1, ["Hades", "哈迪斯"]],
      [2, ["Dota 2"]],
    ]);
  });

  it("counts every platform's cards in the order of first occurrence", () => {
    expect(countBySource(entries.slice(0, 4))).toEqual([
      { source: "xbox", count: 2 },
      { source: "epic", count: 1 },
      { source: "gog", count: 1 },
    ]);
  });
});

describe("foldNotes", () => {
  const note = (text: string, source: string | null, kind: "info" | "warning" = "info") => ({ text, kind, source });
  const entries = [entry("A", "epic"), entry("B", "epic"), entry("C", "xbox"), entry("D", "ea")].map((shown) => ({
    entry: shown,
  }));

  it("gives one line per platform with its entries and notes, the files that gave nothing last", () => {
    const notes = [
      note("Epic 启动器：本机装了 1 个游戏", "epic"),
      note("连不上 PS Plus 会免数据。", "psplus", "warning"),
      note("导入 a.json：读不到这个文件", null, "warning"),
      note("导入 ea.json：读到 1 个游戏", "ea"),
      note("导入 b.json：这不是认得的平台库导出文件", null, "warning"),
    ];
    expect(
      foldNotes(notes, entries).map(({ source, label, count, notes: shown, warning }) => [
        source,
        label,
        count,
        shown.length,
        warning,
      ]),
    ).toEqual([
      ["epic", "Epic", 2, 1, false],
      ["xbox", "Xbox / Game Pass", 1, 0, false],
      ["ea", "EA", 1, 1, false],
      ["psplus", "PS Plus", 0, 1, true],
      [null, "导入的文件", 2, 2, true],
    ]);
  });

  it("keeps a note repeated word for word once", () => {
    const twice = [note("Xbox / Game Pass 公开目录：1 个游戏", "xbox"), note("Xbox / Game Pass 公开目录：1 个游戏", "xbox")];
    expect(foldNotes(twice, entries).find((line) => line.source === "xbox")?.notes).toHaveLength(1);
  });
});

describe("labels", () => {
  it.each([
    ["epic", "Epic"],
    ["xbox", "Xbox / Game Pass"],
    ["gog", "GOG"],
    ["psplus", "PS Plus"],
    ["ubisoft", "Ubisoft"],
    ["ea", "EA"],
    ["steam", "steam"],
    ["toString", "toString"],
  ])("%s reads %s", (source, label) => {
    expect(platformLabel(source)).toBe(label);
  });

  it.each([
    ["a known Steam name wins", entry("Dota", "epic", 570), new Map([[570, "Dota 2"]]), "Dota 2"],
    [
      "a likely match keeps its own title",
      { ...entry("哈迪斯II", "xbox", 1145360), steamMatch: "likely" as const },
      new Map([[1145360, "哈迪斯"]]),
      "哈迪斯II",
    ],
    [
      "an untitled likely match takes the Steam name",
      { ...entry("", "psplus", 570), steamMatch: "likely" as const },
      new Map([[570, "Dota 2"]]),
      "Dota 2",
    ],
    ["the title while the name is unknown", entry("Dota", "epic", 570), new Map(), "Dota"],
    ["the appid for an empty title", entry("", "epic", 570), new Map(), "#570"],
    ["unknown without title and appid", entry("", "epic"), new Map(), "未知"],
  ])("%s", (_label, e, names, title) => {
    expect(entryTitle(e, names)).toBe(title);
  });
});

describe("parsePathList", () => {
  it.each([
    ["", []],
    ["/a.json", ["/a.json"]],
    ['  "C:\\Users\\me\\epic-library.json"  \r\n\r\n/b.json\n/b.json', ["C:\\Users\\me\\epic-library.json", "/b.json"]],
    ["'/home/u/x y.json'", ["/home/u/x y.json"]],
    ['"unbalanced.json', ['"unbalanced.json']],
    ['""', []],
  ])("reads %j", (text, paths) => {
    expect(parsePathList(text)).toEqual(paths);
  });
});
