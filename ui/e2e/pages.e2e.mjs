// End-to-end checks of every page against `zenfold serve` on a fixture
// machine, in Debian's Chromium. Run: node ui/e2e/pages.e2e.mjs [name filter]
// With ZF_E2E_SCREENSHOTS=DIR each page is also photographed in both themes.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser, openPage, runTests, startMachine } from "./harness.mjs";

const SCREENSHOTS = process.env.ZF_E2E_SCREENSHOTS || "";
const WALL_GAMES = 20_000;

const machine = await startMachine();
let bigMachine = null;
const browser = await launchBrowser();

async function visit(path, options) {
  const page = await openPage(browser, machine, options);
  await page.goto(machine.baseUrl + path);
  return page;
}

async function text(locator) {
  return (await locator.textContent())?.trim() ?? "";
}

/** The shown-games counter of the wall, as a number. */
async function wallCount(page) {
  const counter = page.getByTestId("wall-count");
  await counter.waitFor();
  return Number((await text(counter)).replace(/\D/g, ""));
}

const tests = [
  [
    "overview shows the counts, the core version and the Steam root",
    async () => {
      const [library, collections, platforms, core] = await Promise.all([
        machine.api("/v1/steam/library"),
        machine.api("/v1/steam/collections"),
        machine.api("/v1/platforms"),
        machine.api("/v1/core"),
      ]);
      const page = await visit("/");
      const card = (title) => page.getByText(title, { exact: true }).locator("..");
      await page.getByText("Steam 根探测").waitFor();
      // Games only, as the wall's default view counts them.
      const games = library.body.filter((game) => !game.appType || game.appType.toLowerCase() === "game");
      await card("本机游戏").getByText(String(games.length), { exact: true }).waitFor();
      await card("分类夹").getByText(String(collections.body.length), { exact: true }).waitFor();
      await card("多平台条目").getByText(String(platforms.body.length), { exact: true }).waitFor();
      await card("core 版本").getByText(core.body.version, { exact: true }).waitFor();
      await page.getByText(machine.steamRoot, { exact: true }).waitFor();
      await page.getByText("loginusers.vdf", { exact: true }).waitFor();
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "overview blocks on the demo machine, photographed in both themes",
    async () => {
      const demo = await startMachine({ demo: true });
      let cleanup = null;
      try {
        const [library, achievements] = await Promise.all([
          demo.api("/v1/steam/library"),
          demo.api("/v1/steam/achievements/overview"),
        ]);
        assert.equal(achievements.status, 200);
        assert.ok(achievements.body.apps.length >= 15, `${achievements.body.apps.length} cached games`);
        const sum = (key) => achievements.body.apps.reduce((total, app) => total + app[key], 0);
        const percent = Math.floor((sum("unlocked") * 100) / (sum("unlocked") + sum("locked")));
        const isGame = (game) => !game.appType || game.appType.toLowerCase() === "game";
        const played = library.body.filter((game) => isGame(game) && (game.playtimeMinutes ?? 0) > 0).length;
        // Kept with the build (build/screenshots unless another folder is asked for).
        const folder =
          SCREENSHOTS || join(process.env.ZF_BUILD_DIR || resolve(fileURLToPath(new URL("../../build", import.meta.url))), "screenshots");
        mkdirSync(folder, { recursive: true });
        const shots = [];
        for (const theme of ["dark", "light"]) {
          const page = await openPage(browser, demo, { theme, viewport: { width: 1280, height: 820 } });
          await page.goto(demo.baseUrl + "/");
          const block = (title) => page.getByRole("region", { name: title });
          await block("成就进度").getByText(`${percent}%`, { exact: true }).waitFor();
          await block("时间花在哪").getByText(`${played} 款`, { exact: true }).waitFor();
          await block("磁盘占用").locator(".ct-bar").first().waitFor({ state: "attached" });
          await block("最近在玩").locator(".ct-bar").first().waitFor({ state: "attached" });
          assert.equal(await block("时间花在哪").locator(".ct-bar").count(), Math.min(15, played));
          // Every game of a list opens its dialog.
          await block("成就进度").getByRole("list", { name: "离全成就最近的游戏" }).getByRole("button").first().click();
          const dialog = page.getByRole("dialog");
          await dialog.getByRole("tab", { name: "成就", selected: true }).waitFor();
          await page.keyboard.press("Escape");
          await dialog.waitFor({ state: "detached" });
          // The top of the page, with nothing focused.
          await page.evaluate(() => {
            document.activeElement?.blur();
            document.querySelector("main").scrollTo(0, 0);
          });
          await page.waitForTimeout(300);
          const path = join(folder, `overview-demo-${theme}.png`);
          await page.screenshot({ path, fullPage: true });
          shots.push(readFileSync(path));
          assert.deepEqual(page.errors, []);
          await page.context().close();
        }
        assert.ok(shots.every((shot) => shot.length > 10_000));
        assert.notDeepEqual(shots[0], shots[1], "the themes look alike");
      } finally {
        await demo.stop();
        if (cleanup) rmSync(cleanup, { recursive: true, force: true });
      }
    },
  ],
  [
    "browser mode: the printed address works once and the tab keeps its access",
    async () => {
      const own = await startMachine({ fixedToken: false, platformEntries: 0 });
      try {
        const url = own.openUrl();
        assert.ok(url, own.output());
        assert.equal((await own.api("/v1/core")).status, 401, "a fixed token is not accepted");
        const page = await openPage(browser, own, { withToken: false });
        await page.goto(url);
        await page.getByText("core 0.1.0", { exact: true }).waitFor();
        assert.equal(new URL(page.url()).hash, "", "the code leaves the address");
        const token = await page.evaluate(() => sessionStorage.getItem("zf-core-token"));
        assert.match(token, /^[0-9a-f]{64}$/);
        assert.ok(!own.output().includes(token), "the token is never printed");
        await page.reload();
        await page.getByText("core 0.1.0", { exact: true }).waitFor();

        const late = await openPage(browser, own, { withToken: false });
        await late.goto(url);
        await late.getByText("通道不可用（unauthorized）· 点此重试").waitFor();
        assert.deepEqual([...page.errors, ...late.errors], []);
        await page.context().close();
        await late.context().close();
      } finally {
        await own.stop();
      }
    },
  ],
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
      await page.getByRole("searchbox", { name: "搜索游戏名或 appid" }).fill("oxygen");
      await page.getByText("1 款").waitFor();
      await page.getByRole("searchbox", { name: "搜索游戏名或 appid" }).fill("2600");
      assert.equal(await wallCount(page), 1);
      await page.getByRole("searchbox", { name: "搜索游戏名或 appid" }).fill("");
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

      await page.getByRole("searchbox", { name: "搜索游戏名或 appid" }).fill("no such game at all");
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
      await page.getByText("Steam 根探测").waitFor();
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
    "collections show one card per collection",
    async () => {
      const collections = (await machine.api("/v1/steam/collections")).body;
      assert.ok(collections.length > 0);
      const page = await visit("/collections");
      const list = page.getByRole("list", { name: "分类夹列表" });
      await list.waitFor();
      assert.equal(await list.locator(":scope > li").count(), collections.length);
      const first = collections[0];
      await list.locator(":scope > li").first().getByText(first.name, { exact: true }).waitFor();
      await list.locator(":scope > li").first().getByText(first.native ? "原生" : "标签夹").waitFor();
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "platforms page: search and count every platform",
    async () => {
      const platforms = (await machine.api("/v1/platforms")).body;
      assert.ok(platforms.length > 48);
      const page = await visit("/platforms");
      const list = page.getByRole("grid", { name: "多平台条目" });
      await list.waitFor();
      const cards = list.getByRole("gridcell");
      await cards.first().waitFor();
      assert.equal(await page.getByRole("button", { name: /加载更多/ }).count(), 0);
      const xbox = platforms.filter((entry) => entry.source === "xbox").length;
      await page.getByLabel("平台计数").getByText(`Xbox / Game Pass ${xbox}`).waitFor();
      await page.getByRole("searchbox", { name: "搜索标题或平台" }).fill("Catalogue Title 7");
      const expected = platforms.filter((entry) => entry.title.toLowerCase().includes("catalogue title 7")).length;
      await page.waitForFunction(
        (count) => document.querySelectorAll('[aria-label="多平台条目"] [role="gridcell"]').length === count,
        expected,
      );
      await page.getByRole("searchbox", { name: "搜索标题或平台" }).fill("Oxygen");
      await page.getByText("Steam 也有").first().waitFor();
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "platforms page tells what a source could not deliver, and a search without hits says what was searched",
    async () => {
      const noted = await machine.api("/v1/platforms?notes=1");
      assert.ok(Array.isArray(noted.body.games) && Array.isArray(noted.body.notes), JSON.stringify(noted.body).slice(0, 200));
      assert.ok(noted.body.notes.length > 0, "no notes on a machine without network");
      const page = await visit("/platforms");
      const notes = page.getByRole("list", { name: "来源说明" });
      await notes.waitFor();
      assert.equal(await notes.getByRole("listitem").count(), noted.body.notes.length);
      assert.equal(await text(notes.getByRole("listitem").first()), noted.body.notes[0].text);
      // This machine is offline: the PlayStation Plus source says so with a warning.
      assert.ok(
        noted.body.notes.some((note) => note.kind === "warning" && note.text.includes("PS Plus 会免数据")),
        JSON.stringify(noted.body.notes),
      );
      await page.getByRole("searchbox", { name: "搜索标题或平台" }).fill("no such title anywhere");
      await page.getByText("没有找到与「no such title anywhere」匹配的条目").waitFor();
      assert.equal(await page.getByText("还没有多平台条目").count(), 0);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "platforms page keeps only a few rows of 20000 entries in the document",
    async () => {
      const many = await startMachine({ platformEntries: 20_000 });
      try {
        const all = (await many.api("/v1/platforms")).body;
        assert.ok(all.length >= 20_000, `${all.length} entries`);
        const page = await openPage(browser, many);
        await page.goto(many.baseUrl + "/platforms");
        const cards = page.getByRole("grid", { name: "多平台条目" }).getByRole("gridcell");
        await cards.first().waitFor({ timeout: 60_000 });
        const drawn = () => page.evaluate(() => document.querySelectorAll('[aria-label="多平台条目"] [role="gridcell"]').length);
        assert.ok((await drawn()) < 150, `drawn ${await drawn()}`);
        // Scroll the main area to the end: the last entry is drawn, the rest is not.
        await page.evaluate(() => {
          const main = document.querySelector("main");
          main.scrollTop = main.scrollHeight;
        });
        await page.getByText(all[all.length - 1].title, { exact: true }).waitFor();
        assert.ok((await drawn()) < 150, `drawn ${await drawn()} at the end`);
        assert.equal(await page.getByRole("button", { name: /加载更多/ }).count(), 0);
        assert.deepEqual(page.errors, []);
        await page.context().close();
      } finally {
        await many.stop();
      }
    },
  ],
  [
    "settings explain the updater in a browser and keep the theme",
    async () => {
      const page = await visit("/settings");
      await page.getByText(/^自动更新只在桌面端壳里可用/).waitFor();
      await page.getByRole("button", { name: "浅色" }).click();
      assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "light");
      await page.reload();
      await page.getByRole("button", { name: "浅色", pressed: true }).waitFor();
      assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "light");
      // "跟随系统" follows a change of the system's scheme while the page is open.
      await page.getByRole("button", { name: "跟随系统" }).click();
      for (const scheme of ["dark", "light", "dark"]) {
        await page.emulateMedia({ colorScheme: scheme });
        await page.waitForFunction((expected) => document.documentElement.dataset.theme === expected, scheme);
      }
      await page.getByText("Zenfold 只读取本机文件和公开数据，不登录、不上传。", { exact: false }).waitFor();
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "small windows: every page fits 1093 x 560 and 800 x 560, photographed",
    async () => {
      // 1366 x 768 at 125 % scaling leaves 1093 x 560 or so; 800 x 560 is the window's minimum.
      const folder =
        SCREENSHOTS || join(process.env.ZF_BUILD_DIR || resolve(fileURLToPath(new URL("../../build", import.meta.url))), "screenshots");
      mkdirSync(folder, { recursive: true });
      for (const [width, height] of [
        [1093, 560],
        [800, 560],
      ]) {
        for (const [name, path, ready] of [
          ["overview", "/", "Steam 根探测"],
          ["library", "/library", "按名称"],
          ["collections", "/collections", "分类夹"],
          ["platforms", "/platforms", "重新拉取"],
          ["settings", "/settings", "隐私"],
        ]) {
          const page = await visit(path, { viewport: { width, height } });
          await page.getByText(ready, { exact: true }).first().waitFor();
          // Covers and counts settle within a few seconds; the platform sources
          // the Overview now asks for may wait out their own budget on this
          // offline machine, which is no reason to skip the layout check.
          await page.waitForLoadState("networkidle", { timeout: 8000 }).catch(() => undefined);
          const layout = await page.evaluate(() => {
            const main = document.querySelector("main");
            const aside = document.querySelector("aside");
            return {
              pageOverflow: document.documentElement.scrollWidth - window.innerWidth,
              mainOverflow: main.scrollWidth - main.clientWidth,
              sidebar: Math.round(aside.getBoundingClientRect().width),
            };
          });
          assert.ok(layout.pageOverflow <= 0, `${name} at ${width}: the page scrolls sideways ${JSON.stringify(layout)}`);
          assert.ok(layout.mainOverflow <= 1, `${name} at ${width}: the main area scrolls sideways ${JSON.stringify(layout)}`);
          assert.equal(layout.sidebar, width < 960 ? 64 : 232, `${name} at ${width}: sidebar`);
          await page.screenshot({ path: join(folder, `${name}-${width}x${height}.png`) });
          assert.deepEqual(page.errors, []);
          await page.context().close();
        }
      }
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
      await page.getByRole("searchbox", { name: "搜索游戏名或 appid" }).fill("generated");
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

if (SCREENSHOTS) {
  tests.push([
    "screenshots of every page in both themes",
    async () => {
      mkdirSync(SCREENSHOTS, { recursive: true });
      for (const theme of ["dark", "light"]) {
        for (const [name, path] of [
          ["overview", "/"],
          ["library", "/library"],
          ["collections", "/collections"],
          ["platforms", "/platforms"],
          ["settings", "/settings"],
        ]) {
          const page = await visit(path, { theme });
          await page.waitForLoadState("networkidle");
          await page.waitForTimeout(300);
          await page.screenshot({ path: join(SCREENSHOTS, `${name}-${theme}.png`) });
          if (name === "library") {
            await page.getByRole("button", { name: "Geometry Dash 的更多操作" }).click();
            await page.getByRole("menu").waitFor();
            await page.screenshot({ path: join(SCREENSHOTS, `menu-${theme}.png`) });
            await page.keyboard.press("ArrowDown");
            await page.keyboard.press("ArrowDown");
            await page.keyboard.press("Enter");
            await page.getByRole("dialog").getByRole("list").waitFor();
            await page.screenshot({ path: join(SCREENSHOTS, `dialog-${theme}.png`) });
          }
          await page.context().close();
        }
      }
    },
  ]);
}

let ok = false;
try {
  ok = await runTests(tests, { filter: process.argv[2] });
} finally {
  await browser.close();
  await machine.stop();
  await bigMachine?.stop();
}
process.exitCode = ok ? 0 : 1;
