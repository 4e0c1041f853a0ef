// End-to-end checks of every page against `zenfold serve` on a fixture
// machine, in Debian's Chromium (the Library wall's own cases are in
// library.e2e.mjs). Run: node ui/e2e/pages.e2e.mjs [name filter]
// With ZF_E2E_SCREENSHOTS=DIR each page is also photographed in both themes.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser, openPage, runFile, startMachine, text, visitor } from "./harness.mjs";
import { gradientPng } from "./pictureFixture.mjs";

const SCREENSHOTS = process.env.ZF_E2E_SCREENSHOTS || "";

const machine = await startMachine();
const browser = await launchBrowser();

const visit = visitor(browser, machine);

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
      await page.getByText("Steam 文件夹", { exact: true }).waitFor();
      // Games only, as the wall's default view counts them.
      const games = library.body.filter((game) => !game.appType || ["game", "shortcut"].includes(game.appType.toLowerCase()));
      await card("本机游戏").getByText(String(games.length), { exact: true }).waitFor();
      await card("分类夹").getByText(String(collections.body.length), { exact: true }).waitFor();
      await card("多平台条目").getByText(String(platforms.body.length), { exact: true }).waitFor();
      await card("程序版本").getByText(core.body.version, { exact: true }).waitFor();
      // The Steam folder, and the same folder again as a library folder of 存储空间 below it.
      await page.getByText(machine.steamRoot, { exact: true }).first().waitFor();
      await page.getByRole("list", { name: "Steam 库文件夹" }).getByText(machine.steamRoot, { exact: true }).waitFor();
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
        const [library, achievements, collections] = await Promise.all([
          demo.api("/v1/steam/library"),
          demo.api("/v1/steam/achievements/overview"),
          demo.api("/v1/steam/collections"),
        ]);
        assert.equal(achievements.status, 200);
        assert.ok(achievements.body.apps.length >= 15, `${achievements.body.apps.length} cached games`);
        const sum = (key) => achievements.body.apps.reduce((total, app) => total + app[key], 0);
        // Rounded to the nearest whole percent, as the page shows shares.
        const percent = Math.round((sum("unlocked") * 100) / (sum("unlocked") + sum("locked")));
        const isGame = (game) => !game.appType || ["game", "shortcut"].includes(game.appType.toLowerCase());
        // Games the player hid in Steam are left out of every count, as on the wall.
        const hidden = new Set(collections.body.find((collection) => collection.id === "hidden")?.appids ?? []);
        const played = library.body.filter(
          (game) => isGame(game) && !hidden.has(game.appid) && (game.playtimeMinutes ?? 0) > 0,
        ).length;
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
          await block("存储空间").locator(".ct-bar").first().waitFor({ state: "attached" });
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
        await page.getByText("版本 0.1.0", { exact: true }).waitFor();
        assert.equal(new URL(page.url()).hash, "", "the code leaves the address");
        const token = await page.evaluate(() => sessionStorage.getItem("zf-core-token"));
        assert.match(token, /^[0-9a-f]{64}$/);
        assert.ok(!own.output().includes(token), "the token is never printed");
        await page.reload();
        await page.getByText("版本 0.1.0", { exact: true }).waitFor();

        const late = await openPage(browser, own, { withToken: false });
        await late.goto(url);
        await late.getByText("连不上程序 · 点此重试").waitFor();
        assert.deepEqual([...page.errors, ...late.errors], []);
        await page.context().close();
        await late.context().close();
      } finally {
        await own.stop();
      }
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
      await page.getByRole("group", { name: "按平台筛选" }).getByRole("button", { name: `Xbox / Game Pass ${xbox}` }).waitFor();
      await page.getByRole("searchbox", { name: "搜索游戏名或平台" }).fill("Catalogue Title 7");
      const expected = platforms.filter((entry) => entry.title.toLowerCase().includes("catalogue title 7")).length;
      await page.waitForFunction(
        (count) => document.querySelectorAll('[aria-label="多平台条目"] [role="gridcell"]').length === count,
        expected,
      );
      await page.getByRole("searchbox", { name: "搜索游戏名或平台" }).fill("Oxygen");
      await page.getByText("Steam 也有").first().waitFor();
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "platforms page: a Lutris game's own cover, tags and marks, and its hidden game only on request",
    async () => {
      // A machine of its own, so that the other cases' counts stay as they are.
      const lutris = await startMachine({ platformEntries: 0 });
      try {
        const data = join(lutris.dir, "home", ".local", "share", "lutris");
        mkdirSync(join(data, "coverart"), { recursive: true });
        // Witcher (a GOG game in Lutris) is a favourite tagged RPG; Doom is hidden.
        const seeds = fileURLToPath(new URL("../../core/platforms/testdata/launchers/", import.meta.url));
        copyFileSync(join(seeds, "lutris_pga.db"), join(data, "pga.db"));
        writeFileSync(join(data, "coverart", "witcher.jpg"), gradientPng(60, 80, [200, 40, 40], [40, 40, 200]));
        const page = await openPage(browser, lutris);
        await page.goto(lutris.baseUrl + "/platforms");
        const cards = page.getByRole("grid", { name: "多平台条目" }).getByRole("gridcell");
        const witcher = cards.filter({ hasText: "Witcher" });
        await witcher.waitFor();
        assert.equal(await cards.filter({ hasText: "Doom" }).count(), 0);
        await witcher.getByText("Lutris 里已收藏").waitFor();
        await witcher.getByRole("list", { name: "Lutris 里的标签" }).getByText("#RPG").waitFor();
        // The cover comes from Lutris's folder through the session, never as a file address.
        const cover = witcher.locator("img");
        await page.waitForFunction((img) => img.complete && img.naturalWidth === 60, await cover.elementHandle());
        assert.match(await cover.getAttribute("src"), /^blob:/);
        await page.getByRole("checkbox", { name: /显示隐藏/ }).check();
        await cards.filter({ hasText: "Doom" }).getByText("Lutris 里已隐藏").waitFor();
        assert.deepEqual(page.errors, []);
        await page.context().close();
      } finally {
        await lutris.stop();
      }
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
      // One line per platform; 详情 shows what its sources said.
      const sources = [...new Set(noted.body.notes.map((note) => note.source))];
      const lines = notes.locator(":scope > li");
      assert.equal(await lines.count(), sources.length);
      const first = notes.locator(`:scope > li[data-source="${noted.body.notes[0].source}"]`);
      await first.getByRole("button", { name: "详情" }).click();
      assert.equal(await text(first.locator("ul li").first()), noted.body.notes[0].text);
      // This machine is offline: the PlayStation Plus source says so with a warning.
      assert.ok(
        noted.body.notes.some((note) => note.kind === "warning" && note.text.includes("PS Plus 会免数据")),
        JSON.stringify(noted.body.notes),
      );
      await page.getByRole("searchbox", { name: "搜索游戏名或平台" }).fill("no such title anywhere");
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
          ["overview", "/", "Steam 文件夹"],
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
          // As in the small windows' case: the platform sources may wait out
          // their budget on this offline machine.
          await page.waitForLoadState("networkidle", { timeout: 8000 }).catch(() => undefined);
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

await runFile(tests, async () => {
  await browser.close();
  await machine.stop();
});
