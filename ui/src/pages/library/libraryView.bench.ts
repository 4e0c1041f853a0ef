// The wall's search over 20,000 games: one keystroke's filter over the whole
// list sorted once, and a word typed a key at a time as the wall searches it
// (each key through the result of the one before). Run: npx vitest bench --run
import { bench, describe } from "vitest";
import { filterGames, searchEntry, searchOver, sortGames, type WallGame } from "./libraryView";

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
  for (const word of ["aierdeng", "generated"]) {
    bench(`typing "${word}" a key at a time, then taking it back`, () => {
      const search = searchOver(sorted, { installedOnly: false, gamesOnly: true });
      for (let end = 1; end <= word.length; end++) search(word.slice(0, end));
      for (let end = word.length - 1; end >= 0; end--) search(word.slice(0, end));
    });
  }
  bench("sorting by play time", () => {
    sortGames(games, "playtime");
  });
  bench("sorting by name", () => {
    sortGames(games, "name");
  });
});
