// End-to-end checks of what the page shows of Steam's own records against
// `zenfold serve` on a fixture machine whose generated games carry their
// facts: which library the wall shows, its filters by what the games are, the
// dialog's facts and screenshots, the Overview's storage block and the
// account in Settings. Screenshots of the filtered wall, a screenshots tab and
// the storage block go to $ZF_E2E_SCREENSHOTS (default: a temporary folder).
// Run: node ui/e2e/ownedLibrary.e2e.mjs [name filter]
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchBrowser, runFile, startMachine, text, visitor, wallCount } from "./harness.mjs";
import { SCREENSHOTS as FIXTURE_SHOTS, SCREENSHOT_APPID, SHORTCUT } from "./steamFixture.mjs";

const PICTURES = process.env.ZF_E2E_SCREENSHOTS || mkdtempSync(join(tmpdir(), "zf-owned-"));
const GENRE = "动作";

const machine = await startMachine({ generatedGames: 300, platformEntries: 0 });
const browser = await launchBrowser();
const visit = visitor(browser, machine);

const isGame = (game) => !game.appType || ["game", "shortcut"].includes(game.appType.toLowerCase());
const hasChinese = (game) => game.chineseSupport != null && Object.values(game.chineseSupport).some(Boolean);

async function picture(target, name) {
  mkdirSync(PICTURES, { recursive: true });
  const path = join(PICTURES, name);
  await target.screenshot({ path });
  console.log(`     screenshot: ${path}`);
}

const tests = [
  [
    "the wall says which library it shows and filters to 支持简体中文 plus a genre, kept in the address",
    async () => {
      const library = (await machine.api("/v1/steam/library")).body;
      const sources = (await machine.command("library_sources")).body;
      const page = await visit("/library");
      const title = sources.licences === "read" ? "账号拥有的全部游戏" : "本机安装或玩过的游戏";
      await page.getByTestId("library-source").getByText(title).waitFor();
      assert.equal(await wallCount(page), library.filter(isGame).length);

      const row = page.getByRole("group", { name: "按游戏信息筛选" });
      // The box follows the address, which changes a render later: click, then wait for it.
      await row.getByRole("checkbox", { name: "支持简体中文" }).click();
      await row.getByRole("checkbox", { name: "支持简体中文", checked: true }).waitFor();
      const chinese = library.filter((game) => isGame(game) && hasChinese(game));
      assert.ok(chinese.length > 0, "the machine has no game with Simplified Chinese");
      await page.getByTestId("wall-count").getByText(`${chinese.length} 款`).waitFor();
      await row.getByRole("combobox", { name: "类型" }).selectOption(GENRE);
      const both = chinese.filter((game) => game.genres.includes(GENRE));
      assert.ok(both.length > 0 && both.length < chinese.length);
      await page.getByTestId("wall-count").getByText(`${both.length} 款`).waitFor();
      const address = new URL(page.url()).searchParams;
      assert.equal(address.get("zh"), "1");
      assert.equal(address.get("genre"), GENRE);
      await picture(page, "wall-chinese-genre.png");

      // Highest reviews first among what the filters leave.
      await page.getByRole("button", { name: "按好评率" }).click();
      await page.getByRole("button", { name: "按好评率", pressed: true }).waitFor();
      const best = Math.max(...both.map((game) => game.reviewPercent ?? -1));
      const bestIds = both.filter((game) => game.reviewPercent === best).map((game) => String(game.appid));
      await page.waitForFunction((ids) => ids.includes(document.querySelector("[data-appid]")?.getAttribute("data-appid")), bestIds);
      // A reload keeps the view.
      await page.reload();
      await page.getByTestId("wall-count").getByText(`${both.length} 款`).waitFor();
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "the game dialog shows every fact of the app-information cache",
    async () => {
      const library = (await machine.api("/v1/steam/library")).body;
      const game = library.find((entry) => entry.genres?.length > 0 && entry.deckStatus === "verified" && hasChinese(entry));
      assert.ok(game, "no generated game with facts");
      const page = await visit(`/library?game=${game.appid}`);
      const dialog = page.getByRole("dialog", { name: `${game.name} 的信息` });
      await dialog.waitFor();
      const row = (label) => dialog.locator("div", { has: page.locator("span", { hasText: new RegExp(`^${label}$`) }) }).last();
      assert.equal(await text(row("类型").locator("span").last()), game.genres.join("、"));
      assert.equal(await text(row("开发商").locator("span").last()), game.developers.join("、"));
      assert.equal(await text(row("Steam Deck").locator("span").last()), "已验证");
      assert.equal(await text(row("好评率").locator("span").last()), `${game.reviewPercent}%`);
      const [year, month, day] = game.releaseDate.split("-").map(Number);
      assert.equal(await text(row("发行日期").locator("span").last()), `${year}年${month}月${day}日`);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "a game's 截图 tab shows its thumbnails, dates and captions, and the full picture",
    async () => {
      const page = await visit(`/library?game=${SCREENSHOT_APPID}&tab=screenshots`);
      const dialog = page.getByRole("dialog");
      const list = dialog.getByRole("list", { name: "截图" });
      await list.waitFor();
      assert.equal(await list.getByRole("button").count(), FIXTURE_SHOTS.length);
      await list.getByText("第一关通关").waitFor();
      // Every thumbnail arrived through the session's own route.
      await page.waitForFunction(
        (count) => [...document.querySelectorAll('[aria-label="截图"] img')].filter((image) => image.complete && image.naturalWidth > 0).length === count,
        FIXTURE_SHOTS.length,
      );
      await picture(dialog, "dialog-screenshots.png");
      await list.getByRole("button", { name: "查看大图：第一关通关" }).click();
      const full = dialog.getByRole("img", { name: "第一关通关" });
      await full.waitFor();
      await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] img')].some((image) => image.naturalWidth === 640));
      await dialog.getByRole("button", { name: "返回缩略图" }).click();
      await list.waitFor();
      // The pictures are the session's: without its token the route refuses them.
      const src = await list.locator("img").first().getAttribute("src");
      assert.ok(src?.startsWith("blob:"), `thumbnail from ${src}`);
      const shots = (await machine.command("screenshots", { appid: SCREENSHOT_APPID })).body;
      assert.equal(shots.length, FIXTURE_SHOTS.length);
      const refused = await fetch(machine.baseUrl + shots[0].file);
      assert.ok(refused.status === 401 || refused.status === 403, `answered ${refused.status} without the token`);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "a non-Steam game stands on the wall with its own poster and starts through Steam's address for it",
    async () => {
      const page = await visit(`/library?q=${encodeURIComponent(SHORTCUT.name)}`);
      const poster = page.locator(`[data-appid="${SHORTCUT.appid}"]`);
      await poster.waitFor();
      // The poster the user chose, through the cover route (the store has none).
      await page.waitForFunction((appid) => {
        const image = document.querySelector(`[data-appid="${appid}"] img`);
        return image?.complete && image.naturalWidth === 300;
      }, SHORTCUT.appid);
      await poster.locator("> button").first().click();
      const dialog = page.getByRole("dialog", { name: `${SHORTCUT.name} 的信息` });
      await dialog.getByText("非 Steam 游戏，由你添加到 Steam 里").waitFor();
      assert.deepEqual(await dialog.getByRole("tab").allTextContents(), ["详情", "截图"]);
      // Steam keeps no install folder of it.
      assert.equal(await dialog.getByRole("button", { name: "打开安装目录" }).count(), 0);
      const before = machine.opened().length;
      await dialog.getByRole("button", { name: /^开始游戏/ }).click();
      await page.getByText("已交给 Steam 启动").waitFor();
      const gameId = (BigInt(SHORTCUT.appid) << 32n) | 0x02000000n;
      assert.deepEqual(machine.opened().slice(before), [`1|steam://rungameid/${gameId}`]);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "the Overview's 存储空间 lists the Steam library folder with its drive, its games and 打开文件夹",
    async () => {
      const storage = (await machine.command("storage")).body;
      const page = await visit("/");
      const block = page.getByRole("region", { name: "存储空间" });
      const folders = block.getByRole("list", { name: "Steam 库文件夹" });
      await folders.waitFor();
      assert.equal(await folders.getByRole("listitem").count(), storage.folders.length);
      const first = storage.folders[0];
      await folders.getByRole("listitem").first().getByText(`游戏 ${first.games.length} 款`, { exact: false }).waitFor();
      await block.getByRole("list", { name: "占用最大的游戏" }).waitFor();
      // This machine's home has no other launcher: no launcher folders are listed.
      assert.deepEqual(storage.launcherFolders, []);
      assert.equal(await block.getByRole("list", { name: "启动器的安装文件夹" }).count(), 0);
      await block.scrollIntoViewIfNeeded();
      await picture(block, "overview-storage.png");
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
  [
    "Settings lists the Steam accounts by persona name and chooses one",
    async () => {
      const page = await visit("/settings");
      const group = page.getByRole("radiogroup", { name: "Steam 账号" });
      await group.getByRole("radio", { name: /Andrey Pepper/ }).click();
      await group.getByRole("radio", { name: /Andrey Pepper/, checked: true }).waitFor();
      const settings = (await machine.command("settings")).body;
      assert.equal(settings.steamAccount, "76561199474509223");
      await group.getByRole("radio", { name: /^自动/ }).click();
      await group.getByRole("radio", { name: /^自动/, checked: true }).waitFor();
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  ],
];

await runFile(tests, async () => {
  await browser.close();
  await machine.stop();
});
