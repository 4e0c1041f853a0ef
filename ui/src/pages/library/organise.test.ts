import { describe, expect, it } from "vitest";
import { applyMarks, installRank, hasRandomCandidate, pickRandom, randomCandidates, sortByExtraKey, type OrganisedGame } from "./organise";

function game(appid: number, fields: Partial<OrganisedGame> = {}): OrganisedGame {
  return {
    appid,
    name: `Game ${appid}`,
    nameZh: null,
    playtimeMinutes: null,
    lastPlayedAt: null,
    installed: null,
    sizeOnDisk: null,
    ...fields,
  };
}

const noMarks = {
  favourites: new Set<number>(),
  hidden: new Set<number>(),
  favouritesOnly: false,
  showHidden: false,
  collection: null,
};

describe("applyMarks", () => {
  const games = [game(1), game(2), game(3), game(4)];
  const ids = (list: OrganisedGame[]) => list.map((g) => g.appid);

  it.each([
    ["nothing marked", {}, [1, 2, 3, 4]],
    ["hidden games leave", { hidden: new Set([2]) }, [1, 3, 4]],
    ["显示隐藏 brings them back", { hidden: new Set([2]), showHidden: true }, [1, 2, 3, 4]],
    ["只看收藏", { favourites: new Set([3, 4]), favouritesOnly: true }, [3, 4]],
    ["a hidden favourite stays hidden", { favourites: new Set([3, 4]), hidden: new Set([4]), favouritesOnly: true }, [3]],
    ["a collection", { collection: new Set([1, 4, 99]) }, [1, 4]],
    ["a collection without its hidden games", { collection: new Set([1, 4]), hidden: new Set([1]) }, [4]],
  ] as const)("%s", (_, filter, expected) => {
    expect(ids(applyMarks(games, { ...noMarks, ...filter }))).toEqual(expected);
  });
});

describe("sortByExtraKey", () => {
  const ids = (list: OrganisedGame[]) => list.map((g) => g.appid);

  it("puts the latest played first and the never played last, in library order", () => {
    const games = [
      game(1),
      game(2, { lastPlayedAt: "2024-01-01T00:00:00Z" }),
      game(3),
      game(4, { lastPlayedAt: "2025-06-01T00:00:00Z" }),
      game(5, { lastPlayedAt: "not a time" }),
    ];
    expect(ids(sortByExtraKey(games, "lastPlayed"))).toEqual([4, 2, 1, 3, 5]);
  });

  it("puts the largest first and unknown sizes last", () => {
    const games = [game(1), game(2, { sizeOnDisk: 10 }), game(3, { sizeOnDisk: 0 }), game(4, { sizeOnDisk: 500 })];
    expect(ids(sortByExtraKey(games, "size"))).toEqual([4, 2, 3, 1]);
  });

  it("orders by how far the install is", () => {
    const games = [
      game(1, { installed: null }),
      game(2, { installState: "queued" }),
      game(3, { installed: true }),
      game(4, { installState: "updateRequired", installed: true }),
      game(5, { installState: "downloading" }),
      game(6, { installState: "installed", installed: true }),
    ];
    expect(ids(sortByExtraKey(games, "install"))).toEqual([3, 6, 4, 5, 2, 1]);
    expect(installRank(game(7, { installState: "something new", installed: true }))).toBe(0);
  });

  it.each([
    ["English names", false, [30, 10, 20, 40]],
    ["Chinese names", true, [10, 30, 40, 20]],
  ] as const)("orders each install group by the shown name, not the appid (%s)", (_case, chineseNames, order) => {
    const games = [
      game(40, { name: "Zeta", nameZh: "阿尔法", installed: null }),
      game(30, { name: "Alpha", nameZh: "泽塔", installed: true }),
      game(20, { name: "Omega", nameZh: "欧米伽", installed: null }),
      game(10, { name: "Beta", nameZh: "贝塔", installed: true }),
    ];
    expect(ids(sortByExtraKey(games, "install", chineseNames))).toEqual(order);
  });
});

describe("pickRandom", () => {
  it("covers the whole list and nothing else", () => {
    const games = ["a", "b", "c"];
    expect(pickRandom(games, () => 0)).toBe("a");
    expect(pickRandom(games, () => 0.5)).toBe("b");
    expect(pickRandom(games, () => 0.9999999)).toBe("c");
    expect(pickRandom([], () => 0.5)).toBeNull();
  });
});

describe("randomCandidates", () => {
  it("leaves out hidden games, whatever the wall shows", () => {
    const shown = [game(1), game(2), game(3)];
    expect(randomCandidates(shown, [2]).map((g) => g.appid)).toEqual([1, 3]);
    expect(randomCandidates(shown, []).map((g) => g.appid)).toEqual([1, 2, 3]);
    expect(randomCandidates(shown, [1, 2, 3])).toEqual([]);
    expect([hasRandomCandidate(shown, [2]), hasRandomCandidate(shown, [1, 2, 3]), hasRandomCandidate([], [])]).toEqual([true, false, false]);
  });
});
