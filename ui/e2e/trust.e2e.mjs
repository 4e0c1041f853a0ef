// What a player checks before trusting the library, in Debian's Chromium
// against `zenfold serve`: every Overview number is the length of the list or
// wall it names (with a hidden game and tools present), an import shows each
// game once per store with sequels never "Steam 也有", and a machine without
// Steam still shows the other stores and takes a Steam folder typed into the
// path field. Screenshots of the three in both themes go to
// $ZF_E2E_SCREENSHOTS (default: a temporary folder).
// Run: node ui/e2e/trust.e2e.mjs [name filter].
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import {
  launchBrowser,
  openPage,
  OFFLINE_RESOLVER_ARGS,
  runFile,
  startMachine,
  TOKEN,
  visitor,
  wallCount,
  zenfoldBinary,
} from "./harness.mjs";

const SCREENSHOTS = process.env.ZF_E2E_SCREENSHOTS || mkdtempSync(join(tmpdir(), "zf-trust-"));
mkdirSync(SCREENSHOTS, { recursive: true });
const THEMES = ["dark", "light"];
const HADES = 1145360;

const demo = await startMachine({ demo: true });
const bare = await startMachine({ steam: false, platformEntries: 3 });
const browser = await launchBrowser({ extraArgs: OFFLINE_RESOLVER_ARGS });
const visitDemo = visitor(browser, demo, { answerOutside: false });
const visitBare = visitor(browser, bare, { answerOutside: false });

/**
 * A page of the demo machine once the library, Steam's collections (its
 * hidden games) and the settings file (the page's marks) have answered, so
 * that its counts are final.
 */
async function visitSettled(path, options = {}) {
  const page = await openPage(browser, demo, { answerOutside: false, ...options });
  const answered = Promise.all(
    ["library", "collections", "settings"].map((name) =>
      page.waitForResponse((response) => response.url().endsWith(`/v1/commands/${name}`)),
    ),
  );
  await page.goto(demo.baseUrl + path);
  await answered;
  await page.waitForTimeout(300);
  return page;
}

/** A command through the page's own transport, as the page sends it. */
async function command(page, name, args) {
  return page.evaluate(
    async ([name, args, token]) => {
      const response = await fetch(`/v1/commands/${name}`, {
        method: "POST",
        headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
        body: JSON.stringify(args),
      });
      return response.json();
    },
    [name, args, TOKEN],
  );
}

/** The figure of an Overview card, as a number. */
async function cardNumber(page, title) {
  const card = page.getByText(title, { exact: true }).locator("..");
  await card.getByText(/^\d+$/).waitFor();
  return Number(await card.getByText(/^\d+$/).textContent());
}

/** The platform chips of the Platforms page ("全部" left out), summed. */
async function platformCardCount(page) {
  const counters = page.getByRole("group", { name: "按平台筛选" }).getByRole("button").filter({ hasNotText: /^全部/ });
  await counters.first().waitFor();
  let total = 0;
  for (const text of await counters.allTextContents()) total += Number(text.replace(/\D/g, "") || 0);
  return total;
}

async function wallCountAt(path) {
  const page = await visitSettled(path);
  const count = await wallCount(page);
  await page.context().close();
  return count;
}

// The demo machine's export files, beside the program of the build.
const IMPORTS = ["epic-library.json", "ea-library.json"].map((name) =>
  join(dirname(dirname(zenfoldBinary())), "demo", "exports", name),
);

const tests = [
  [
    "every Overview number is the length of the list or wall it names, with a hidden game and tools present",
    async () => {
      const setup = await visitDemo("/");
      assert.equal((await command(setup, "update_settings", { hidden: [`steam:${HADES}`] })).hidden[0], `steam:${HADES}`);
      await setup.context().close();
      const library = (await demo.api("/v1/steam/library")).body;
      assert.ok(library.some((game) => /^tool$/i.test(game.appType ?? "")), "the demo has tools");

      for (const theme of THEMES) {
        const page = await visitSettled("/", { theme });
        const games = await cardNumber(page, "本机游戏");
        // The page's own hidden game and Steam's hidden collection.
        await page.getByText(/另有 [1-9]\d* 款已隐藏/).waitFor();
        const disk = page.getByRole("region", { name: "存储空间" });
        const installed = Number(((await disk.getByText(/^\d+ 款$/).first().textContent()) ?? "").replace(/\D/g, ""));
        const overlap = page.getByRole("region", { name: "多平台重合" });
        const heading = (await overlap.getByText(/订阅目录里已在 Steam 拥有的游戏/).textContent()) ?? "";
        const listed = await overlap.getByRole("list", { name: "订阅目录里已在 Steam 拥有的游戏" }).locator("li").count();
        assert.equal(Number(heading.replace(/\D/g, "")), listed, heading);
        const platformCards = await cardNumber(page, "多平台条目");
        await page.screenshot({ path: join(SCREENSHOTS, `overview-hidden-${theme}.png`), fullPage: true });
        await page.context().close();

        assert.equal(games, await wallCountAt("/library"), "本机游戏 = the wall");
        assert.equal(installed, await wallCountAt("/library?installed=1"), "已安装 = the wall's installed games");
        const platforms = await visitDemo("/platforms", { theme });
        assert.equal(platformCards, await platformCardCount(platforms), "多平台条目 = the Platforms page's cards");
        await platforms.context().close();
      }
    },
  ],
  [
    "an import shows each game once per store and a sequel never as Steam 也有",
    async () => {
      for (const theme of THEMES) {
        const page = await visitDemo("/", { theme });
        await page.evaluate((paths) => localStorage.setItem("zf-platform-imports", paths), JSON.stringify(IMPORTS));
        await page.goto(`${demo.baseUrl}/platforms`);
        await page.locator("[data-media-key]").first().waitFor();
        const listing = (
          await demo.api(`/v1/platforms/import?paths=${encodeURIComponent(IMPORTS.join("\u001f"))}&notes=1`)
        ).body;
        const keys = listing.games.map((game) => game.mediaKey);
        assert.equal(new Set(keys).size, keys.length, "one record per store and id");
        const sequel = listing.games.find((game) => game.title === "哈迪斯II");
        assert.ok(sequel, "the catalogue lists 哈迪斯II");
        assert.equal(sequel.steamMatch, "likely");
        assert.equal(sequel.steamOwned, null);
        await page.getByRole("searchbox").fill("哈迪斯II");
        const card = page.locator(`[data-media-key="${sequel.mediaKey}"]`);
        await card.waitFor();
        assert.equal(await card.getByText("Steam 也有").count(), 0);
        assert.equal(await card.getByRole("button", { name: /开始游戏|安装/ }).count(), 0);
        await page.getByRole("searchbox").fill("");
        await page.screenshot({ path: join(SCREENSHOTS, `platforms-import-${theme}.png`) });
        await page.context().close();
      }
    },
  ],
  [
    "without Steam the Overview says so once, the other stores still show, and a typed Steam folder is used",
    async () => {
      for (const theme of THEMES) {
        const page = await visitBare("/", { theme });
        const panel = page.getByRole("region", { name: "未找到 Steam" });
        await panel.waitFor();
        assert.equal(await page.getByText("读取失败").count(), 0);
        await page.getByRole("region", { name: "多平台重合" }).waitFor();
        await page.screenshot({ path: join(SCREENSHOTS, `first-start-without-steam-${theme}.png`), fullPage: true });
        await page.context().close();
      }
      const page = await visitBare("/");
      const panel = page.getByRole("region", { name: "未找到 Steam" });
      await panel.getByRole("button", { name: "选择 Steam 文件夹" }).click();
      // `zenfold serve` has no dialog: the path field. A folder that is not Steam's is refused.
      const field = panel.getByRole("textbox");
      await field.fill(bare.dir);
      await panel.getByRole("button", { name: "使用这个文件夹" }).click();
      await panel.getByRole("alert").getByText(/不像 Steam 的文件夹/).waitFor();
      await field.fill(bare.steamRoot);
      await panel.getByRole("button", { name: "使用这个文件夹" }).click();
      await page.getByText("你选择的文件夹").waitFor();
      assert.equal((await bare.api("/v1/steam/root")).body.source, "chosen");
      await page.context().close();
    },
  ],
];

await runFile(tests, async () => {
  await browser.close();
  await demo.stop();
  await bare.stop();
});
