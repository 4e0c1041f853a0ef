import { describe, expect, it } from "vitest";
import type { AchievementSummary, PlatformGame, SteamGame } from "@/api";
import {
  achievementProgress,
  ACTIVITY_MONTHS,
  diskUsage,
  folderShares,
  gameFor,
  indexByAppid,
  largestInFolder,
  monthlyActivity,
  platformOverlap,
  playTime,
} from "./insights";

function game(appid: number, fields: Partial<SteamGame> = {}): SteamGame {
  return { ...gameFor(appid, new Map()), name: `Game ${appid}`, ...fields };
}

function app(appid: number, unlocked: number, locked: number, unknown = 0): AchievementSummary {
  return { appid, total: unlocked + locked + unknown, unlocked, locked, unknown, lastUnlockAt: null };
}

const local = (year: number, month: number, day = 15) => new Date(year, month - 1, day, 12).toISOString();

describe("playTime", () => {
  it("sums play time, counts unknown apart and ranks the 15 most played", () => {
    const games = [
      ...Array.from({ length: 20 }, (_, i) => game(100 + i, { playtimeMinutes: (i % 5) * 60 })),
      game(1, { playtimeMinutes: null }),
      game(2, { playtimeMinutes: 0 }),
    ];
    const figures = playTime(games);
    expect(figures.totalMinutes).toBe(4 * (60 + 120 + 180 + 240));
    expect(figures.playedCount).toBe(16);
    expect(figures.unknownCount).toBe(1);
    expect(figures.top).toHaveLength(15);
    // Equal times keep appid order.
    expect(figures.top.slice(0, 4).map((g) => g.appid)).toEqual([104, 109, 114, 119]);
    expect(figures.top.every((g) => (g.playtimeMinutes ?? 0) > 0)).toBe(true);
  });
});

describe("monthlyActivity", () => {
  const now = new Date(2026, 10, 20, 9);

  it("counts the month of now and the 23 before it, oldest first", () => {
    const months = monthlyActivity(
      [
        game(1, { lastPlayedAt: local(2026, 11, 1) }),
        game(2, { lastPlayedAt: local(2026, 11, 10) }),
        game(3, { lastPlayedAt: local(2024, 12, 1) }),
        game(4, { lastPlayedAt: local(2024, 11, 30) }),
        game(5, { lastPlayedAt: local(2026, 12, 1) }),
        game(6, { lastPlayedAt: null }),
        game(7, { lastPlayedAt: "not a date" }),
      ],
      now,
    );
    expect(months).toHaveLength(ACTIVITY_MONTHS);
    expect(months[0].key).toBe("2024-12");
    expect(months[23].key).toBe("2026-11");
    expect(months[0].games.map((g) => g.appid)).toEqual([3]);
    // Most recent first within a month.
    expect(months[23].games.map((g) => g.appid)).toEqual([2, 1]);
    expect(months.reduce((sum, m) => sum + m.games.length, 0)).toBe(3);
  });

  it("crosses the turn of the year", () => {
    const months = monthlyActivity([], new Date(2026, 0, 5));
    expect(months.slice(-2).map((m) => [m.year, m.month])).toEqual([
      [2025, 12],
      [2026, 1],
    ]);
  });
});

describe("achievementProgress", () => {
  it("counts unlocked over unlocked plus locked and keeps unknown apart", () => {
    const figures = achievementProgress(
      { apps: [app(10, 9, 1), app(20, 4, 0), app(50, 1, 2, 2), app(60, 8, 2), app(70, 0, 0, 6), app(80, 0, 0)], unreadable: 3 },
      indexByAppid([game(10), game(20)]),
    );
    expect(figures).toMatchObject({ games: 6, unlocked: 22, locked: 5, unknown: 8, percent: 81, completed: 1, unreadable: 3 });
    expect(figures.closest.map((e) => [e.game.appid, e.percent, e.remaining])).toEqual([
      [10, 90, 1],
      [60, 80, 2],
    ]);
    expect(figures.closest[1].game.name).toBeNull();
  });

  it("rounds a game short of completion down and leaves finished and unknown-only games out of the list", () => {
    const figures = achievementProgress(
      { apps: [app(1, 999, 1), app(2, 5, 0, 1), app(3, 79, 21), app(4, 4, 1)], unreadable: 0 },
      new Map(),
    );
    expect(figures.closest.map((e) => [e.game.appid, e.percent])).toEqual([
      [1, 99],
      [4, 80],
    ]);
    expect(figures.completed).toBe(0);
  });

  it("has no percentage when no state is known", () => {
    expect(achievementProgress({ apps: [app(1, 0, 0, 4)], unreadable: 0 }, new Map()).percent).toBeNull();
  });

  it("shows at most ten games, closest first, fewer missing first on equal shares", () => {
    const apps = [app(5, 8, 2), app(6, 16, 4), ...Array.from({ length: 12 }, (_, i) => app(100 + i, 90 + i, 10))];
    const closest = achievementProgress({ apps, unreadable: 0 }, new Map()).closest;
    expect(closest).toHaveLength(10);
    expect(closest[0].game.appid).toBe(111);
    const shares = closest.map((e) => e.unlocked / e.known);
    expect([...shares].sort((a, b) => b - a)).toEqual(shares);
  });
});

describe("diskUsage", () => {
  it("counts installed games with a size above 0 and names the ones without", () => {
    const figures = diskUsage([
      game(1, { installed: true, sizeOnDisk: 3 }),
      game(2, { installed: true, sizeOnDisk: 0 }),
      game(3, { installed: true, sizeOnDisk: null }),
      game(4, { installed: false, sizeOnDisk: 100 }),
      game(5, { installed: null, sizeOnDisk: 100 }),
      ...Array.from({ length: 12 }, (_, i) => game(10 + i, { installed: true, sizeOnDisk: 10 + i })),
    ]);
    expect(figures.installed).toBe(15);
    expect(figures.withoutSize).toBe(2);
    expect(figures.totalBytes).toBe(3 + 12 * 10 + 66);
    expect(figures.largest.map((g) => g.appid)).toEqual([21, 20, 19, 18, 17, 16, 15, 14, 13, 12]);
  });
});

describe("largestInFolder", () => {
  it("ranks the folder's games with a size by it, titled from their entries, three at most", () => {
    const entry = (mediaKey: string, title: string, sizeOnDisk: number | null, steamMatchName: string | null = null) =>
      ({ mediaKey, title, sizeOnDisk, steamMatchName }) as PlatformGame;
    const byKey = new Map(
      [
        entry("gog|a", "A", 100),
        entry("gog|b", "B", 300),
        entry("gog|c", "", 300, "C on Steam"),
        entry("gog|d", "D", 200),
        entry("gog|e", "E", null),
        entry("gog|f", "F", 0),
        entry("gog|other", "Elsewhere", 900),
      ].map((game) => [game.mediaKey, game]),
    );
    const folder = { games: ["gog|a", "gog|b", "gog|c", "gog|d", "gog|e", "gog|f", "gog|gone"] };
    expect(largestInFolder(folder, byKey)).toEqual([
      { mediaKey: "gog|b", title: "B", sizeOnDisk: 300 },
      { mediaKey: "gog|c", title: "C on Steam", sizeOnDisk: 300 },
      { mediaKey: "gog|d", title: "D", sizeOnDisk: 200 },
    ]);
  });
});

describe("folderShares", () => {
  it.each([
    ["a drive with games and other files", { totalBytes: 1000, freeBytes: 250, gamesBytes: 500 }, { games: 50, other: 25, free: 25 }],
    ["games without their size", { totalBytes: 1000, freeBytes: 600, gamesBytes: null }, { games: 0, other: 40, free: 60 }],
    ["games said to be larger than what is used", { totalBytes: 1000, freeBytes: 900, gamesBytes: 500 }, { games: 10, other: 0, free: 90 }],
  ])("splits %s", (_, folder, shares) => {
    expect(folderShares(folder)).toEqual(shares);
  });

  it.each([
    { totalBytes: null, freeBytes: null, gamesBytes: 5 },
    { totalBytes: 0, freeBytes: 0, gamesBytes: 0 },
  ])("has no bar for a drive that was not measured: %j", (folder) => {
    expect(folderShares(folder)).toBeNull();
  });
});

describe("platformOverlap", () => {
  const entry = (
    source: string,
    steamAppId: number | null,
    steamOwned: boolean | null,
    title = `${source} ${steamAppId}`,
    steamMatch: "exact" | "likely" | null = steamOwned === null ? null : "exact",
  ): PlatformGame => ({
    mediaKey: `${source}|${title}|${steamAppId}`,
    source,
    sourceId: title,
    title,
    owned: null,
    playtimeMinutes: null,
    coverUrl: null,
    steamOwned,
    steamAppId,
    steamMatchName: null,
    steamMatch,
  });

  it("counts cards per store and lists catalogue games owned on Steam once", () => {
    const figures = platformOverlap(
      [
        entry("epic", 10, true),
        entry("epic", null, null),
        entry("xbox", 40, true, "Delta X"),
        // An edition of the same game: the same card.
        entry("xbox", 40, true, "Delta X Deluxe Edition"),
        // A sequel matched only in part: not on Steam.
        entry("xbox", 40, null, "Delta X 2", "likely"),
        entry("psplus", 40, true, "Delta P"),
        entry("psplus", 50, false),
        entry("ea", 10, true),
      ],
      indexByAppid([game(40, { name: "Delta" })]),
    );
    expect(figures.stores).toEqual([
      { source: "epic", entries: 2, onSteam: 1 },
      { source: "xbox", entries: 2, onSteam: 1 },
      { source: "psplus", entries: 2, onSteam: 1 },
      { source: "ea", entries: 1, onSteam: 1 },
    ]);
    expect(figures.ownedFromCatalogues).toHaveLength(1);
    expect(figures.ownedFromCatalogues[0]).toMatchObject({ source: "xbox", title: "Delta X" });
    expect(figures.ownedFromCatalogues[0].game.name).toBe("Delta");
  });
});
