// The bundled demo machine (`zenfold --demo serve`) in Debian's Chromium with
// no way out: the wall's covers come from the demo's own Steam cache, every
// page says it shows demo data, and the Chinese names work on the real wall.
// Run: node ui/e2e/demoWall.e2e.mjs [name filter]. Screenshots of the wall in
// both themes go to $ZF_E2E_SCREENSHOTS (default: a temporary folder).
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { pathToFileURL } from "node:url";
import { settleVisibleCovers } from "./coverTiming.mjs";
import {
  launchBrowser,
  OFFLINE_RESOLVER_ARGS,
  runFile,
  searchWall,
  startMachine,
  visitor,
  wallFilteredWith,
  zenfoldBinary,
} from "./harness.mjs";

const SCREENSHOTS = process.env.ZF_E2E_SCREENSHOTS || mkdtempSync(join(tmpdir(), "zf-demo-wall-"));
const BANNER = "演示库：这里是随程序附带的示例数据，不是你的游戏库。不带 --demo 重新打开即可回到你自己的库。";

const machine = await startMachine({ demo: true });
const browser = await launchBrowser({ extraArgs: OFFLINE_RESOLVER_ARGS });

const visit = visitor(browser, machine, { answerOutside: false });

/** The number of games the wall says it shows. */
async function wallCount(page) {
  await page.getByTestId("wall-count").waitFor();
  return Number(((await page.getByTestId("wall-count").textContent()) ?? "").replace(/\D/g, ""));
}

async function waitForCount(page, expected) {
  await page.waitForFunction((n) => document.querySelector("[data-testid=wall-count]")?.textContent === `${n} 款`, expected);
}

/** The posters drawn on the wall. */
const posters = (page) => page.locator("[data-testid=poster-scroll] [data-appid]");

/** A game of the demo library that the wall offers "开始游戏" for (installed) or "安装" for. */
async function demoGame(installed) {
  const library = (await machine.api("/v1/steam/library")).body;
  const found = library.find(
    (game) =>
      /^game$/i.test(game.appType ?? "game") &&
      (installed ? game.installState === "installed" : game.installed !== true && game.installState == null),
  );
  assert.ok(found, `the demo has a game with installed ${installed}`);
  return String(found.appid);
}

/** Searches the wall for an appid and answers its poster. */
async function showPoster(page, appid) {
  await searchWall(page, appid);
  const poster = page.locator(`[data-testid=poster-scroll] [data-appid="${appid}"]`);
  await poster.waitFor();
  return poster;
}

/** The appid whose dialog the address names. */
const dialogAppid = (page) => new URL(page.url()).searchParams.get("game");

/** Runs `act` and answers what the program handed to the opener meanwhile, once `expected` entries arrived. */
async function openedDuring(act, expected = 1) {
  const before = machine.opened().length;
  await act();
  for (let i = 0; i < 100 && machine.opened().length < before + expected; i++) await new Promise((done) => setTimeout(done, 50));
  return machine.opened().slice(before);
}

/** Presses Tab until `isTarget` holds for the focused element; fails after `limit` presses. */
async function tabTo(page, isTarget, what, limit = 40) {
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press("Tab");
    if (await page.evaluate(isTarget)) return;
  }
  assert.fail(`Tab never reached ${what}`);
}

/** The demo's library-export files (Epic, EA, Ubisoft), as a player would pick them. */
const DEMO_EXPORTS = ["epic-library.json", "ea-library.json", "ubisoft-library.json"].map((name) =>
  join(dirname(dirname(zenfoldBinary())), "demo", "exports", name),
);

/** Imports the demo's export files on the Platforms page through the path field (no file dialog here). */
async function importDemoExports(page) {
  await page.getByRole("button", { name: "导入平台库" }).click();
  const form = page.getByRole("form", { name: "按路径导入" });
  await form.getByRole("textbox").fill(DEMO_EXPORTS.join("\n"));
  await form.getByRole("button", { name: "导入这些文件" }).click();
  await page.getByRole("button", { name: `清除导入（${DEMO_EXPORTS.length} 个文件）` }).waitFor();
}

/** The cards the Platforms grid draws. */
const platformCards = (page) => page.getByRole("grid", { name: "多平台条目" }).getByRole("gridcell");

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
        images.map((image) => {
          const address = new URL(image.src);
          return address.pathname + address.search;
        }),
      );
      // The demo chooses no account: the addresses name the one Steam signed in last.
      assert.ok(sources.length > 0 && sources.every((path) => /^\/covers\/\d+\?account=login$/.test(path)), sources.join(" "));
      const missing = await page.evaluate(async () => (await fetch("/covers/999999999")).status);
      assert.equal(missing, 404);
      await page.context().close();
    },
  ],
  [
    "the demo's Platforms page lists every launcher with the games it installed; screenshots in both themes",
    async () => {
      mkdirSync(SCREENSHOTS, { recursive: true });
      // The demo's installs per launcher (desktop/demo), as the list counts them.
      const installed = [
        ["Epic 启动器", 4],
        ["Legendary", 1],
        ["Heroic", 2],
        ["GOG GALAXY", 2],
        ["Xbox 应用", 2],
        ["Battle.net", 3],
        ["Amazon Games", 1],
        ["itch", 2],
        ["Lutris", 2],
      ];
      for (const theme of ["dark", "light"]) {
        const page = await visit("/platforms", { theme });
        const launchers = page.getByRole("list", { name: "本机启动器" });
        for (const [name, count] of installed) {
          await launchers.getByText(new RegExp(`^${name.replace(".", "\\.")}：装了 ${count} 个`)).waitFor();
        }
        assert.equal(await launchers.getByRole("listitem").count(), installed.length);
        await platformCards(page).first().waitFor();
        const path = join(SCREENSHOTS, `demo-platforms-${theme}.png`);
        await page.screenshot({ path });
        console.log(`     ${theme}: ${await launchers.getByRole("listitem").count()} launchers -> ${path}`);
        assert.deepEqual(page.errors, []);
        await page.context().close();
      }
    },
  ],
  [
    "the demo's 存储空间 lists its launchers' install folders after Steam's, with real drives and 打开文件夹; screenshots in both themes",
    async () => {
      const storage = (await machine.command("storage")).body;
      assert.deepEqual(
        storage.launcherFolders.map((folder) => folder.launcher),
        ["legendary", "heroic", "gog", "xbox", "battlenet", "amazon", "itch", "lutris"],
      );
      assert.ok(storage.launcherFolders.every((folder) => folder.totalBytes > 0 && existsSync(folder.path)), JSON.stringify(storage));
      mkdirSync(SCREENSHOTS, { recursive: true });
      for (const theme of ["dark", "light"]) {
        // Tall enough for the whole block in one picture (the page scrolls inside its frame).
        const page = await visit("/", { theme, viewport: { width: 1280, height: 2400 } });
        const block = page.getByRole("region", { name: "存储空间" });
        const launchers = block.getByRole("list", { name: "启动器的安装文件夹" });
        await launchers.waitFor();
        // Past six folders the rest wait behind one button.
        await block.getByRole("button", { name: `显示全部 ${storage.launcherFolders.length} 个文件夹` }).click();
        assert.equal(await launchers.getByRole("listitem").count(), storage.launcherFolders.length);
        const heroic = storage.launcherFolders.find((folder) => folder.launcher === "heroic");
        const row = launchers.getByRole("listitem", { name: `Heroic ${heroic.path}` });
        // The largest games are named once the platform entries are there.
        await row.getByText(/^最大：/).waitFor();
        await block.getByRole("list", { name: "Steam 库文件夹" }).waitFor();
        await block.scrollIntoViewIfNeeded();
        const path = join(SCREENSHOTS, `demo-overview-storage-${theme}.png`);
        await block.screenshot({ path });
        console.log(`     ${theme}: ${storage.launcherFolders.length} launcher folders -> ${path}`);
        if (theme === "dark") {
          const opened = await openedDuring(() => row.getByRole("button", { name: `打开文件夹 ${heroic.path}` }).click());
          assert.deepEqual(opened, [`1|${pathToFileURL(heroic.path).href}`]);
          await page.getByText("已打开文件夹").waitFor();
        }
        assert.deepEqual(page.errors, []);
        await page.context().close();
      }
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
      const count = () => wallCount(page);
      const all = await count();
      await page.getByRole("checkbox", { name: "中文名" }).check();
      await page.getByText("艾尔登法环", { exact: true }).first().waitFor();
      for (const [query, name] of [
        ["aierdeng", "艾尔登法环"],
        ["aedfh", "艾尔登法环"],
        ["艾尔登", "艾尔登法环"],
        ["heishenhua", "黑神话：悟空"],
      ]) {
        await searchWall(page, query);
        await page.getByText(name, { exact: true }).first().waitFor();
        assert.ok((await count()) >= 1 && (await count()) < all, `${query}: ${await count()}`);
      }
      await searchWall(page, "");
      await page.getByRole("button", { name: "按名称" }).click();
      // The wall is drawn in the new order in the render that marks the button.
      await page.getByRole("button", { name: "按名称", pressed: true }).waitFor();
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
    "the Platforms page after an import: one plain line per platform, chips that filter, 哈迪斯 finds Epic's Hades with its local cover; screenshots in both themes",
    async () => {
      for (const theme of ["dark", "light"]) {
        const page = await visit("/platforms", { theme, viewport: { width: 1280, height: 820 } });
        await platformCards(page).first().waitFor();
        await importDemoExports(page);
        const notes = page.getByRole("list", { name: "来源说明" });
        const lines = notes.locator(":scope > li");
        await page.waitForFunction(() => document.querySelector('[data-source="ubisoft"]') !== null);
        const sources = await lines.evaluateAll((items) => items.map((item) => item.dataset.source));
        assert.deepEqual(sources, [...new Set(sources)], "one line per platform");
        for (const source of ["epic", "xbox", "ea", "ubisoft"]) assert.ok(sources.includes(source), sources.join(" "));
        // Every line's 详情 in plain words: no address, no path, no library's message.
        const buttons = notes.getByRole("button", { name: "详情" });
        for (let i = 0; i < (await buttons.count()); i++) await buttons.nth(i).click();
        const shown = await notes.locator("ul li").allTextContents();
        assert.ok(shown.length >= 5, shown.join("\n"));
        for (const note of shown) {
          assert.doesNotMatch(note, /https?:|\/[a-z]+\/|exception|Could not|json\./i, note);
        }
        assert.equal(new Set(shown).size, shown.length, "no note twice");

        // The Epic chip shows the Epic entries only, as many as its count, and the address keeps it.
        const chips = page.getByRole("group", { name: "按平台筛选" });
        const epic = chips.getByRole("button", { name: /^Epic \d+$/ });
        const epicCount = Number((await epic.textContent()).replace(/\D/g, ""));
        await epic.click();
        await page.waitForFunction((count) => {
          const cards = Array.from(document.querySelectorAll('[aria-label="多平台条目"] [data-media-key]'));
          return cards.length >= count && cards.every((card) => card.getAttribute("data-media-key").startsWith("epic|"));
        }, epicCount);
        assert.equal(new URL(page.url()).searchParams.get("source"), "epic");
        if (theme === "dark") {
          // The layout's columns: five at 1100 px, six at 1280 px.
          for (const [width, columns] of [
            [1100, "5"],
            [1280, "6"],
          ]) {
            await page.setViewportSize({ width, height: 820 });
            await page.waitForFunction(
              (n) => document.querySelector('[aria-label="多平台条目"]')?.getAttribute("aria-colcount") === n,
              columns,
            );
          }
        }
        await chips.getByRole("button", { name: /^全部 \d+$/ }).click();

        // The Chinese name of the Steam game an entry is matched to finds it; its cover is the local one.
        await page.getByRole("searchbox", { name: "搜索游戏名或平台" }).fill("哈迪斯");
        await page.waitForFunction(() =>
          Array.from(document.querySelectorAll('[aria-label="多平台条目"] [data-media-key]')).some((card) =>
            card.getAttribute("data-media-key").startsWith("epic|"),
          ),
        );
        const hades = platformCards(page).filter({ hasText: "Hades" }).first();
        const cover = hades.locator("img");
        await page.waitForFunction((element) => element.complete && element.naturalWidth > 0, await cover.elementHandle());
        assert.match(new URL(await cover.getAttribute("src")).pathname, /^\/covers\/1145360$/);
        // The chosen files stay chosen after a reload, with the lines folded again.
        await page.goto(machine.baseUrl + "/platforms");
        await page.getByRole("button", { name: `清除导入（${DEMO_EXPORTS.length} 个文件）` }).waitFor();
        await page.locator('[data-source="ubisoft"]').waitFor();
        assert.equal(await page.getByRole("list", { name: "来源说明" }).locator("ul").count(), 0);
        await platformCards(page).first().waitFor();
        await page.waitForFunction(() =>
          Array.from(document.querySelectorAll('[aria-label="多平台条目"] img')).every((image) => image.complete),
        );
        const path = join(SCREENSHOTS, `platforms-import-${theme}.png`);
        await page.screenshot({ path });
        console.log(`     ${theme}: -> ${path}`);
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
      // Steam's own favourite and hidden collections count as marks too.
      const library = (await machine.api("/v1/steam/library")).body;
      const collections = (await machine.api("/v1/steam/collections")).body;
      const steamIds = (id) => new Set(collections.find((collection) => collection.id === id)?.appids ?? []);
      const games = library.filter((game) => /^game$/i.test(game.appType ?? "game"));
      const steamHidden = games.filter((game) => steamIds("hidden").has(game.appid)).length;
      const all = games.length - steamHidden;
      const page = await visit("/library");
      await waitForCount(page, all);
      const first = posters(page).first();
      const hiddenAppid = await first.getAttribute("data-appid");
      // The menu opens from the poster's "more" button and is driven by keys.
      await first.getByRole("button", { name: /的更多操作$/ }).focus();
      await page.keyboard.press("Enter");
      const menu = page.getByRole("menu");
      await menu.waitFor();
      await menu.getByRole("menuitem", { name: "隐藏" }).click();
      await waitForCount(page, all - 1);
      const second = posters(page).first();
      const favouriteAppid = await second.getAttribute("data-appid");
      assert.notEqual(favouriteAppid, hiddenAppid);
      await second.click({ button: "right" });
      await page.getByRole("menu").getByRole("menuitem", { name: "收藏" }).click();
      const favourites = new Set([...steamIds("favorite"), Number(favouriteAppid)]);
      const hidden = new Set([...steamIds("hidden"), Number(hiddenAppid)]);
      const favouritesShown = games.filter((game) => favourites.has(game.appid) && !hidden.has(game.appid)).length;
      await page.getByRole("checkbox", { name: "只看收藏" }).click();
      await waitForCount(page, favouritesShown);
      await page.reload();
      await waitForCount(page, favouritesShown);
      const kept = page.locator(`[data-testid=poster-scroll] [data-appid="${favouriteAppid}"]`);
      assert.ok((await kept.count()) > 0, "the page's own favourite survives the reload");
      await page.getByRole("checkbox", { name: "只看收藏" }).click();
      await waitForCount(page, all - 1);
      await page.getByRole("checkbox", { name: "显示隐藏" }).click();
      await waitForCount(page, all + steamHidden);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "the menu's 开始游戏 and 安装 hand steam://rungameid and steam://install to the opener",
    async () => {
      const page = await visit("/library");
      for (const [installed, label, address, notice] of [
        [true, /^开始游戏/, "steam://rungameid/", "已交给 Steam 启动"],
        [false, /^安装/, "steam://install/", "已交给 Steam 安装"],
      ]) {
        const appid = await demoGame(installed);
        await (await showPoster(page, appid)).click({ button: "right" });
        const item = page.getByRole("menu").getByRole("menuitem", { name: label });
        assert.deepEqual(await openedDuring(() => item.click()), [`1|${address}${appid}`]);
        await page.getByText(notice).waitFor();
      }
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "随机一款 picks from the filtered view and never a hidden game, also with 显示隐藏 on",
    async () => {
      // A collection small enough for every poster to be drawn.
      const page = await visit("/library?collection=favorite");
      await page.getByTestId("collection-view").waitFor();
      const hidden = await posters(page).first().getAttribute("data-appid");
      await posters(page).first().click({ button: "right" });
      await page.getByRole("menu").getByRole("menuitem", { name: "隐藏" }).click();
      await waitForCount(page, 6);
      // The box follows the address, so it is clicked and the count awaited.
      await page.getByRole("checkbox", { name: "显示隐藏" }).click();
      await waitForCount(page, 7);
      const shown = await posters(page).evaluateAll((cards) => cards.map((card) => card.getAttribute("data-appid")));
      assert.equal(shown.length, 7);
      assert.ok(shown.includes(hidden), "显示隐藏 keeps the hidden game on the wall");
      const random = page.getByRole("button", { name: /随机一款/ });
      const dialog = page.getByRole("dialog");
      for (let round = 0; round < 6; round++) {
        await random.click();
        await dialog.waitFor();
        const picked = dialogAppid(page);
        assert.notEqual(picked, hidden);
        assert.ok(shown.includes(picked), `${picked} is not in the filtered view`);
        await page.keyboard.press("Escape");
        await dialog.waitFor({ state: "detached" });
      }
      // A view of the hidden game alone leaves nothing to pick.
      await showPoster(page, hidden);
      await waitForCount(page, 1);
      assert.equal(await random.isDisabled(), true);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "a Platforms entry hands its matched Steam game to Steam by appid and its store page to the browser",
    async () => {
      const page = await visit("/platforms");
      const search = page.getByRole("searchbox", { name: "搜索游戏名或平台" });
      const card = page.getByRole("grid", { name: "多平台条目" }).getByRole("gridcell").first();
      // An Xbox catalogue entry whose game is in the Steam library, not installed.
      await search.fill("Hogwarts Legacy");
      assert.deepEqual(await openedDuring(() => card.getByRole("button", { name: "安装" }).click()), ["1|steam://install/990080"]);
      await card.getByText("已交给 Steam 安装").waitFor();
      assert.deepEqual(await openedDuring(() => card.getByRole("button", { name: "商店页" }).click()), [
        "1|https://www.xbox.com/games/store/_/9MT5NJ5W7B8Z",
      ]);
      await card.getByText("已打开商店页").waitFor();
      // Installed by the Epic launcher, which this machine lacks: said so, nothing opened.
      await search.fill("Hades");
      assert.deepEqual(await openedDuring(() => card.getByRole("button", { name: "开始游戏" }).click(), 0), []);
      await card.getByText("未安装 Epic 启动器").waitFor();
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "the game dialog keeps its height and its tabs' place when its tab changes",
    async () => {
      const page = await visit("/library?installed=1");
      await page.locator("[data-testid=poster-scroll] [data-appid] > button").first().click();
      const dialog = page.getByRole("dialog");
      await dialog.getByRole("tab", { name: "详情", selected: true }).waitFor();
      const boxes = [];
      for (const tab of ["详情", "成就", "卡牌与徽章"]) {
        await dialog.getByRole("tab", { name: tab }).click();
        await dialog.getByRole("tab", { name: tab, selected: true }).waitFor();
        await page.waitForFunction(() => !document.querySelector('[role="dialog"] [role="status"][aria-busy="true"]'));
        await page.waitForTimeout(300);
        const box = await dialog.boundingBox();
        const tabs = await dialog.getByRole("tablist").boundingBox();
        boxes.push([Math.round(box.height), Math.round(tabs.y)]);
      }
      assert.deepEqual(boxes.slice(1), [boxes[0], boxes[0]], JSON.stringify(boxes));
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "the game dialog is back after a reload and still starts the game",
    async () => {
      const page = await visit("/library");
      const appid = await demoGame(true);
      await (await showPoster(page, appid)).click({ button: "right" });
      await page.getByRole("menu").getByRole("menuitem", { name: "查看成就" }).click();
      const dialog = page.getByRole("dialog");
      await dialog.getByRole("tab", { name: "成就", selected: true }).waitFor();
      await page.reload();
      await dialog.getByRole("tab", { name: "成就", selected: true }).waitFor();
      assert.equal(dialogAppid(page), appid);
      const play = dialog.getByRole("button", { name: "开始游戏" });
      assert.deepEqual(await openedDuring(() => play.click()), [`1|steam://rungameid/${appid}`]);
      await page.getByText("已交给 Steam 启动").waitFor();
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "keyboard only: / searches, Tab reaches the poster, Enter opens it, 开始游戏 by Enter, Escape back to the poster",
    async () => {
      const page = await visit("/library?installed=1");
      await wallCount(page);
      await page.keyboard.press("/");
      const name = await demoGame(true);
      await page.keyboard.type(name);
      // Tab goes on once the wall shows the result, as a person reads it first.
      await wallFilteredWith(page, name);
      const onPoster = () => document.activeElement?.matches("[data-appid] > button[data-grid-focus]") === true;
      await tabTo(page, onPoster, "a poster");
      const appid = await page.evaluate(() => document.activeElement?.closest("[data-appid]")?.getAttribute("data-appid"));
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog");
      await dialog.waitFor();
      assert.equal(dialogAppid(page), appid);
      await tabTo(page, () => document.activeElement?.textContent?.trim() === "开始游戏", "开始游戏");
      assert.deepEqual(await openedDuring(() => page.keyboard.press("Enter")), [`1|steam://rungameid/${appid}`]);
      await page.getByText("已交给 Steam 启动").waitFor();
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      assert.ok(await page.evaluate(onPoster), "the focus went back to the poster");
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
];

await runFile(tests, async () => {
  await browser.close();
  await machine.stop();
});
