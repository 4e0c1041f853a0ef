// The bundled demo machine (`zenfold --demo serve`) in Debian's Chromium with
// no way out: the wall's covers come from the demo's own Steam cache, every
// page says it shows demo data, and the Chinese names work on the real wall.
// Run: node ui/e2e/demoWall.e2e.mjs [name filter]. Screenshots of the wall in
// both themes go to $ZF_E2E_SCREENSHOTS (default: a temporary folder).
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { settleVisibleCovers } from "./coverTiming.mjs";
import { launchBrowser, OFFLINE_RESOLVER_ARGS, openPage, runTests, startMachine } from "./harness.mjs";

const SCREENSHOTS = process.env.ZF_E2E_SCREENSHOTS || mkdtempSync(join(tmpdir(), "zf-demo-wall-"));
const BANNER = "演示数据：未找到本机 Steam。设置 STEAM_ROOT 指向你的 Steam 文件夹后重新打开即可。";

const machine = await startMachine({ demo: true });
const browser = await launchBrowser({ extraArgs: OFFLINE_RESOLVER_ARGS });

async function visit(path, options = {}) {
  const page = await openPage(browser, machine, { answerOutside: false, ...options });
  await page.goto(machine.baseUrl + path);
  return page;
}

const tests = [
  [
    "every card in view of the demo wall shows its own cover offline, in both themes",
    async () => {
      mkdirSync(SCREENSHOTS, { recursive: true });
      for (const theme of ["dark", "light"]) {
        const page = await visit("/library", { theme });
        const settled = await settleVisibleCovers(page);
        assert.ok(settled.cards >= 12, `cards in view: ${JSON.stringify(settled)}`);
        assert.equal(settled.gradients, 0, `cards without a picture: ${JSON.stringify(settled)}`);
        await page.getByText(BANNER).waitFor();
        const path = join(SCREENSHOTS, `demo-wall-${theme}.png`);
        await page.screenshot({ path });
        assert.ok(statSync(path).size > 50_000, "the screenshot holds pictures");
        console.log(`     ${theme}: ${settled.pictures} covers in ${Math.round(settled.ms)} ms -> ${path}`);
        assert.deepEqual(page.errors, []);
        await page.context().close();
      }
    },
  ],
  [
    "the demo's covers come from the local route, and a missing one falls back",
    async () => {
      const page = await visit("/library");
      await settleVisibleCovers(page);
      const sources = await page.locator("[data-testid=poster-scroll] img").evaluateAll((images) =>
        images.map((image) => new URL(image.src).pathname),
      );
      assert.ok(sources.length > 0 && sources.every((path) => /^\/covers\/\d+$/.test(path)), sources.join(" "));
      const missing = await page.evaluate(async () => (await fetch("/covers/999999999")).status);
      assert.equal(missing, 404);
      await page.context().close();
    },
  ],
  [
    "every page says that it shows demo data",
    async () => {
      for (const path of ["/", "/library", "/collections", "/platforms", "/settings"]) {
        const page = await visit(path);
        await page.getByRole("note").getByText(BANNER).waitFor();
        await page.context().close();
      }
    },
  ],
  [
    "Chinese names on the demo wall: shown, sorted by pinyin, found by pinyin",
    async () => {
      const page = await visit("/library");
      const count = async () => Number(((await page.getByTestId("wall-count").textContent()) ?? "").replace(/\D/g, ""));
      await page.getByTestId("wall-count").waitFor();
      const all = await count();
      await page.getByRole("checkbox", { name: "中文名" }).check();
      await page.getByText("艾尔登法环", { exact: true }).first().waitFor();
      const search = page.getByRole("searchbox", { name: "搜索游戏名或 appid" });
      for (const [query, name] of [
        ["aierdeng", "艾尔登法环"],
        ["aedfh", "艾尔登法环"],
        ["艾尔登", "艾尔登法环"],
        ["heishenhua", "黑神话：悟空"],
      ]) {
        await search.fill(query);
        await page.getByText(name, { exact: true }).first().waitFor();
        assert.ok((await count()) >= 1 && (await count()) < all, `${query}: ${await count()}`);
      }
      await search.fill("");
      await page.getByRole("button", { name: "按名称" }).click();
      const names = await page
        .locator("[data-testid=poster-scroll] [data-appid] .truncate.text-sm")
        .evaluateAll((elements) => elements.map((element) => element.textContent));
      const han = names.filter((name) => /^\p{Script=Han}/u.test(name));
      const sorted = [...han].sort(new Intl.Collator("zh-CN").compare);
      assert.deepEqual(han, sorted);
      // Remembered with the page's settings.
      await page.reload();
      assert.equal(await page.getByRole("checkbox", { name: "中文名" }).isChecked(), true);
      await page.context().close();
    },
  ],
  [
    "a collection opens the wall limited to it; screenshots of that view in both themes",
    async () => {
      mkdirSync(SCREENSHOTS, { recursive: true });
      for (const theme of ["dark", "light"]) {
        const page = await visit("/collections", { theme });
        const card = page.getByRole("list", { name: "分类夹列表" }).getByRole("link").first();
        const name = (await card.locator(".truncate").first().textContent()) ?? "";
        await card.click();
        const chip = page.getByTestId("collection-view");
        await chip.getByText(`分类夹：${name}`, { exact: false }).waitFor();
        await settleVisibleCovers(page);
        const shown = Number(((await page.getByTestId("wall-count").textContent()) ?? "").replace(/\D/g, ""));
        assert.match((await chip.textContent()) ?? "", /· \d+ 款/);
        assert.ok(new URL(page.url()).searchParams.get("collection"), page.url());
        const path = join(SCREENSHOTS, `demo-collection-${theme}.png`);
        await page.screenshot({ path });
        console.log(`     ${theme}: ${name}, ${shown} shown -> ${path}`);
        // The view survives a reload: it lives in the address.
        await page.reload();
        await page.getByTestId("collection-view").getByText(`分类夹：${name}`, { exact: false }).waitFor();
        assert.deepEqual(page.errors, []);
        await page.context().close();
      }
    },
  ],
  [
    "开始游戏 in the game dialog hands steam://rungameid to the opener; screenshots of the dialog in both themes",
    async () => {
      for (const theme of ["dark", "light"]) {
        const page = await visit("/library?installed=1", { theme });
        await page.locator("[data-testid=poster-scroll] [data-appid] > button").first().click();
        const dialog = page.getByRole("dialog");
        const play = dialog.getByRole("button", { name: "开始游戏" });
        await play.waitFor();
        await settleVisibleCovers(page);
        const path = join(SCREENSHOTS, `demo-dialog-${theme}.png`);
        await page.screenshot({ path });
        console.log(`     ${theme}: -> ${path}`);
        const appid = new URL(page.url()).searchParams.get("game");
        const before = machine.opened().length;
        await play.click();
        await page.getByText("已交给 Steam 启动").waitFor();
        assert.deepEqual(machine.opened().slice(before), [`1|steam://rungameid/${appid}`]);
        await page.context().close();
      }
    },
  ],
  [
    "favourites and hidden games, by keyboard, survive a reload",
    async () => {
      const page = await visit("/library");
      const count = async () => Number(((await page.getByTestId("wall-count").textContent()) ?? "").replace(/\D/g, ""));
      await page.getByTestId("wall-count").waitFor();
      const all = await count();
      const first = page.locator("[data-testid=poster-scroll] [data-appid]").first();
      const hiddenAppid = await first.getAttribute("data-appid");
      // The menu opens from the poster's "more" button and is driven by keys.
      await first.getByRole("button", { name: /的更多操作$/ }).focus();
      await page.keyboard.press("Enter");
      const menu = page.getByRole("menu");
      await menu.waitFor();
      await menu.getByRole("menuitem", { name: "隐藏" }).click();
      await page.waitForFunction((expected) => document.querySelector("[data-testid=wall-count]")?.textContent === `${expected} 款`, all - 1);
      const second = page.locator("[data-testid=poster-scroll] [data-appid]").first();
      const favouriteAppid = await second.getAttribute("data-appid");
      assert.notEqual(favouriteAppid, hiddenAppid);
      await second.click({ button: "right" });
      await page.getByRole("menu").getByRole("menuitem", { name: "收藏" }).click();
      await page.getByRole("checkbox", { name: "只看收藏" }).click();
      await page.waitForFunction(() => document.querySelector("[data-testid=wall-count]")?.textContent === "1 款");
      await page.reload();
      await page.waitForFunction(() => document.querySelector("[data-testid=wall-count]")?.textContent === "1 款");
      assert.equal(await page.locator("[data-testid=poster-scroll] [data-appid]").first().getAttribute("data-appid"), favouriteAppid);
      await page.getByRole("checkbox", { name: "只看收藏" }).click();
      await page.waitForFunction((expected) => document.querySelector("[data-testid=wall-count]")?.textContent === `${expected} 款`, all - 1);
      await page.getByRole("checkbox", { name: "显示隐藏" }).click();
      await page.waitForFunction((expected) => document.querySelector("[data-testid=wall-count]")?.textContent === `${expected} 款`, all);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
];

let ok = false;
try {
  ok = await runTests(tests, { filter: process.argv[2] });
} finally {
  await browser.close();
  await machine.stop();
}
process.exitCode = ok ? 0 : 1;
