// One keystroke of the wall's search over 20,000 games with Chinese names on:
// filter and sort, as the wall recomputes them. Run: npx vitest bench --run
import { bench, describe } from "vitest";
import { filterGames, pinyinIndex, sortGames, type WallGame } from "./libraryView";

const NAMES = ["艾尔登法环", "巫师 3：狂猎", "赛博朋克 2077", "只狼：影逝二度", "银行大劫案", "长安十二时辰", "星露谷物语", "黑神话：悟空"];
const games: WallGame[] = Array.from({ length: 20_000 }, (_, i) => ({
  appid: 1000 + i,
  name: `Generated Game ${i}`,
  nameZh: i % 5 === 4 ? null : `${NAMES[i % NAMES.length]}${i}`,
  playtimeMinutes: i % 3 === 0 ? null : i,
  installed: true,
  appType: "game",
}));
const pinyin = pinyinIndex(games);

describe("search over 20,000 games, Chinese names on", () => {
  for (const search of ["a", "aierdeng", "aedfh", "changan", "艾尔登", "zzzz"]) {
    bench(`"${search}"`, () => {
      sortGames(filterGames(games, { search, installedOnly: false, gamesOnly: true, chineseNames: true, pinyin }), "playtime", true);
    });
  }
  bench('"aierdeng" with Chinese names off (today\'s search)', () => {
    sortGames(filterGames(games, { search: "aierdeng", installedOnly: false, gamesOnly: true }), "playtime");
  });
  bench("building the pinyin index", () => {
    pinyinIndex(games);
  });
});
