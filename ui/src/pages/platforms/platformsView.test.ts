import { describe, expect, it } from "vitest";
import { countBySource, entryTitle, filterPlatforms, mediaKeyHash, parsePathList, platformLabel } from "./platformsView";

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

describe("filterPlatforms", () => {
  const card = (shown: ReturnType<typeof entry>, ...others: ReturnType<typeof entry>[]) => ({
    entry: shown,
    editions: [shown, ...others],
  });
  const entries = [
    card(entry("Halo", "xbox")),
    card(entry("Fortnite", "epic")),
    card(entry("Forza", "xbox"), entry("Forza Horizon Deluxe", "xbox")),
    card(entry("Witcher", "gog")),
  ];

  it("finds entries by platform key even when no title matches", () => {
    expect(filterPlatforms(entries, " XBOX ").map((e) => e.entry.title)).toEqual(["Halo", "Forza"]);
  });

  it("finds entries by title ignoring case, any edition's title", () => {
    expect(filterPlatforms(entries, "for").map((e) => e.entry.title)).toEqual(["Fortnite", "Forza"]);
    expect(filterPlatforms(entries, "horizon").map((e) => e.entry.title)).toEqual(["Forza"]);
  });

  it("keeps everything in order for an empty search", () => {
    expect(filterPlatforms(entries, "  ")).toEqual(entries);
  });

  it("counts every platform's cards in the order of first occurrence", () => {
    expect(countBySource(entries)).toEqual([
      { source: "xbox", count: 2 },
      { source: "epic", count: 1 },
      { source: "gog", count: 1 },
    ]);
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
