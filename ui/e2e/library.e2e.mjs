// End-to-end checks of the Library wall against `zenfold serve` on a fixture
// machine, in Debian's Chromium: filters, the dialog and the menu, the view in
// the address, the keyboard, and a wall of 20,000 games.
// Run: node ui/e2e/library.e2e.mjs [name filter]
import assert from "node:assert/strict";
import { launchBrowser, openPage, runFile, searchWall, startMachine, text, visitor, wallCount, wallFilteredWith } from "./harness.mjs";

const WALL_GAMES = 20_000;

const machine = await startMachine();
let bigMachine = null;
const browser = await launchBrowser();

const visit = visitor(browser, machine);

const tests = [
  [
    "library filters, counts and sorts the wall",
    async () => {
      const library = (await machine.api("/v1/steam/library")).body;
      const page = await visit("/library");
      const games = library.filter((game) => !game.appType || game.appType.toLowerCase() === "game");
      assert.equal(await wallCount(page), games.length);
      // Longest play time first: 457140 has 12345 minutes in the fixture.
      const first = page.locator("[data-appid]").first();
      assert.equal(await first.getAttribute("data-appid"), "457140");
      await first.getByText("206 小时").waitFor();
      await searchWall(page, "oxygen");
      await page.getByText("1 款").waitFor();
      await searchWall(page, "2600");
      assert.equal(await wallCount(page), 1);
      await searchWall(page, "");
      await page.getByRole("button", { name: "按名称" }).click();
      const names = await page.locator("[data-appid] button[title], [data-appid] [title]").first().getAttribute("title");
      assert.ok(names !== null);
      // The box follows the address, which changes a render later: click, then wait for it.
      await page.getByRole("checkbox", { name: "只看已安装" }).click();
      await page.getByRole("checkbox", { name: "只看已安装", checked: true }).waitFor();
      assert.equal(await wallCount(page), library.filter((game) => game.installed === true).length);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "a click on a poster opens its details, focus comes back, and an empty search offers 清除筛选",
    async () => {
      const page = await visit("/library");
      const poster = page.locator('[data-appid="322170"] > button').first();
      await poster.click();
      const dialog = page.getByRole("dialog", { name: "Geometry Dash 的信息" });
      await dialog.waitFor();
      assert.equal(await dialog.getByRole("tab", { name: "详情" }).getAttribute("aria-selected"), "true");
      for (let i = 0; i < 8; i++) await page.keyboard.press("Tab");
      assert.ok(await dialog.evaluate((node) => node.contains(document.activeElement)), "focus left the dialog");
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      assert.ok(await poster.evaluate((node) => node === document.activeElement), "focus is not on the poster");
      await page.keyboard.press("Enter");
      await dialog.waitFor();
      await page.keyboard.press("Escape");

      await searchWall(page, "no such game at all");
      await page.getByText("没有找到与「no such game at all」匹配的游戏").waitFor();
      assert.equal(await page.getByText("本机没有读到已安装的游戏", { exact: false }).count(), 0);
      await page.getByRole("button", { name: "清除筛选" }).click();
      await page.getByRole("button", { name: "清除筛选" }).waitFor({ state: "detached" });
      assert.ok((await wallCount(page)) > 0);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "the game menu works from the keyboard and copies the appid",
    async () => {
      const page = await visit("/library");
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: machine.baseUrl });
      const more = page.getByRole("button", { name: "Geometry Dash 的更多操作" });
      await more.focus();
      await page.keyboard.press("Enter");
      const menu = page.getByRole("menu", { name: "Geometry Dash 的操作菜单" });
      await menu.waitFor();
      await page.keyboard.press("Escape");
      await menu.waitFor({ state: "detached" });
      await more.focus();
      await page.keyboard.press("Enter");
      await menu.waitFor();
      // Up from the first item wraps to the last one, the name copy.
      await page.keyboard.press("ArrowUp");
      await page.keyboard.press("ArrowUp");
      assert.equal(await text(menu.locator("[data-highlighted]")), "复制 appid322170");
      await page.keyboard.press("Enter");
      await page.getByRole("status").filter({ hasText: /已复制|复制失败/ }).waitFor();
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "322170");
      await menu.waitFor({ state: "detached" });
      // The context menu opens at the pointer and a press outside closes it.
      await page.locator('[data-appid="322170"]').click({ button: "right" });
      await menu.waitFor();
      await page.mouse.click(5, 5);
      await menu.waitFor({ state: "detached" });
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "the wall's view lives in the address: reload keeps it, Back closes the dialog, the sidebar brings it back",
    async () => {
      const page = await visit("/library");
      const search = page.getByRole("searchbox", { name: "搜索游戏名或 appid" });
      await search.fill("geometry");
      await wallFilteredWith(page, "geometry");
      await page.getByRole("button", { name: "按名称" }).click();
      // The box follows the address, which changes a render later: click, then wait for it.
      await page.getByRole("checkbox", { name: "只看已安装" }).click();
      await page.getByRole("checkbox", { name: "只看已安装", checked: true }).waitFor();
      await page.waitForURL(/q=geometry/);
      const params = () => new URL(page.url()).searchParams;
      assert.equal(params().get("sort"), "name");
      assert.equal(params().get("installed"), "1");
      await page.locator('[data-appid="322170"] > button[data-grid-focus]').click();
      const dialog = page.getByRole("dialog", { name: "Geometry Dash 的信息" });
      await dialog.waitFor();
      assert.equal(params().get("game"), "322170");
      await dialog.getByRole("tab", { name: "详情" }).focus();
      await page.keyboard.press("ArrowRight");
      await dialog.getByRole("tab", { name: "成就", selected: true }).waitFor();
      await page.waitForURL(/tab=achievements/);

      await page.reload();
      await dialog.getByRole("tab", { name: "成就", selected: true }).waitFor();
      assert.equal(await search.inputValue(), "geometry");
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      assert.equal(params().get("game"), null);

      await page.locator('[data-appid="322170"] > button[data-grid-focus]').click();
      await dialog.waitFor();
      await page.goBack();
      await dialog.waitFor({ state: "detached" });
      assert.equal(params().get("q"), "geometry");

      await page.getByRole("link", { name: "概览" }).click();
      await page.getByText("Steam 文件夹", { exact: true }).waitFor();
      await page.getByRole("link", { name: "游戏库" }).click();
      await page.waitForURL(/\/library\?/);
      assert.equal(await search.inputValue(), "geometry");
      assert.equal(await page.getByRole("button", { name: "按名称" }).getAttribute("aria-pressed"), "true");
      assert.equal(params().get("game"), null);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "keyboard: / focuses the search, arrows walk the posters, the menu closes when focus leaves",
    async () => {
      const page = await visit("/library");
      await page.getByTestId("wall-count").waitFor();
      await page.locator("[data-appid] > button").first().waitFor();
      await page.keyboard.press("/");
      const search = page.getByRole("searchbox", { name: "搜索游戏名或 appid" });
      assert.ok(await search.evaluate((node) => node === document.activeElement), "/ did not focus the search");
      const posters = page.locator("[data-grid-index] [data-grid-focus]");
      await posters.nth(0).focus();
      await page.keyboard.press("ArrowRight");
      assert.ok(await posters.nth(1).evaluate((node) => node === document.activeElement), "ArrowRight");
      await page.keyboard.press("ArrowLeft");
      assert.ok(await posters.nth(0).evaluate((node) => node === document.activeElement), "ArrowLeft");
      // One stop per poster: Tab goes from a poster to the next poster.
      await page.keyboard.press("Tab");
      assert.ok(await posters.nth(1).evaluate((node) => node === document.activeElement), "Tab");
      await page.keyboard.press("Shift+F10");
      const menu = page.getByRole("menu");
      await menu.waitFor();
      await page.keyboard.press("Tab");
      await menu.waitFor({ state: "detached" });
      assert.equal(await page.getByRole("dialog").count(), 0);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "the game dialog shows its three tabs",
    async () => {
      const achievements = (await machine.api("/v1/steam/achievements?appid=322170")).body;
      const page = await visit("/library");
      await page.getByRole("button", { name: "Geometry Dash 的更多操作" }).focus();
      await page.keyboard.press("Enter");
      // 开始游戏, 游戏详情, then 查看成就.
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog", { name: "Geometry Dash 的信息" });
      await dialog.waitFor();
      assert.equal(await dialog.getByRole("tab", { name: "成就" }).getAttribute("aria-selected"), "true");
      await dialog.getByText(`${achievements.unlocked} / ${achievements.total}`).waitFor();
      assert.equal(await dialog.getByRole("list", { name: "成就列表" }).locator("li").count(), achievements.items.length);
      await dialog.getByRole("button", { name: "未解锁" }).click();
      const locked = achievements.items.filter((item) => item.unlocked === false).length;
      assert.equal(await dialog.getByRole("list", { name: "成就列表" }).locator("li").count(), locked);

      await dialog.getByRole("tab", { name: "详情" }).click();
      await dialog.getByText("300 MB").waitFor();
      await dialog.getByText("100.0 小时").waitFor();
      await dialog.getByText("Geometry Dash", { exact: true }).first().waitFor();

      await dialog.getByRole("tab", { name: "卡牌与徽章" }).click();
      await dialog.getByText("这款游戏的卡牌 / 徽章体系").or(dialog.getByText("出错了")).waitFor();
      await dialog.getByRole("button", { name: "社区成就页" }).or(dialog.getByRole("button", { name: "重试" })).waitFor();

      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    `the wall with ${WALL_GAMES} games keeps only a few rows in the document`,
    async () => {
      bigMachine = await startMachine({ generatedGames: WALL_GAMES, platformEntries: 0 });
      const page = await openPage(browser, bigMachine, { uncompressed: true });
      await page.goto(bigMachine.baseUrl + "/library");
      const count = await wallCount(page);
      assert.ok(count >= WALL_GAMES, `only ${count} games shown`);
      const rowsInDocument = () => page.locator("[data-testid=poster-scroll] [data-index]").count();
      const initialRows = await rowsInDocument();
      assert.ok(initialRows > 0 && initialRows <= 12, `${initialRows} rows at the top`);
      assert.ok((await page.locator("[data-appid]").count()) <= 12 * 8);
      const scroller = page.getByTestId("poster-scroll");
      await scroller.evaluate((element) => (element.scrollTop = element.scrollHeight / 2));
      await page.waitForFunction(() => {
        const rows = Array.from(document.querySelectorAll("[data-testid=poster-scroll] [data-index]"));
        return rows.some((row) => Number(row.getAttribute("data-index")) > 100);
      });
      assert.ok((await rowsInDocument()) <= 14, "rows pile up while scrolling");
      await scroller.evaluate((element) => (element.scrollTop = element.scrollHeight));
      await page.waitForFunction(() => document.querySelector("[data-testid=poster-scroll]").textContent.includes("Generated Game"));
      // A new search and a new sort start at the top, even when every game
      // still matches.
      const atTop = () => page.waitForFunction(() => document.querySelector("[data-testid=poster-scroll]").scrollTop === 0);
      await searchWall(page, "generated");
      await atTop();
      await scroller.evaluate((element) => (element.scrollTop = element.scrollHeight / 2));
      await page.waitForFunction(() => document.querySelector("[data-testid=poster-scroll]").scrollTop > 0);
      await page.getByRole("button", { name: "按名称" }).click();
      await atTop();
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
];

await runFile(tests, async () => {
  await browser.close();
  await machine.stop();
  await bigMachine?.stop();
});
