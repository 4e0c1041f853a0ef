// One keystroke of the wall's search over 20,000 games: the filter over the
// list sorted once, as the wall recomputes it. Run: npx vitest bench --run
import { bench, describe } from "vitest";
import { filterGames, searchEntry, sortGames, type WallGame } from "./libraryView";

const NAMES = ["艾尔登法环", "巫师 3：狂猎", "赛博朋克 2077", "只狼：影逝二度", "银行大劫案", "长安十二时辰", "星露谷物语", "黑神话：悟空"];
const games: WallGame[] = Array.from({ length: 20_000 }, (_, i) => ({
  appid: 1000 + i,
  name: `Generated Game ${i}`,
  nameZh: i % 5 === 4 ? null : `${NAMES[i % NAMES.length]}${i}`,
  playtimeMinutes: i % 3 === 0 ? null : i,
  installed: true,
  appType: "game",
}));
const sorted = sortGames(games, "playtime");
for (const game of games) searchEntry(game);

describe("search over 20,000 games", () => {
  for (const search of ["a", "aierdeng", "aedfh", "changan", "艾尔登", "zzzz"]) {
    bench(`"${search}"`, () => {
      filterGames(sorted, { search, installedOnly: false, gamesOnly: true });
    });
  }
  bench("sorting by play time", () => {
    sortGames(games, "playtime");
  });
});
