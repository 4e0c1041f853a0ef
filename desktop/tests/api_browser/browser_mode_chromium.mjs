// The browser mode (`zenfold browser`) with the page in Debian's Chromium,
// driven by playwright-core. The program's opener is a stand-in "xdg-open"
// first on the search path that writes the address down (the file address
// of a forwarding page); the test opens that address in Chromium, as the
// default browser would. Usage:
//   node browser_mode_chromium.mjs ZENFOLD_BINARY
// Prints one line per test and ends with "N passed, N failed".
import { spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { check, launchChromiumProfile, repo, runScript } from "./chromium.mjs";

const here = dirname(fileURLToPath(import.meta.url));

const binary = resolve(process.argv[2] ?? join(repo, "build", "bin", "zenfold"));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const IDLE_SECONDS = 2;
// The update host as the program has it compiled in; the tests send it to a
// closed port on loopback, so a check fails at once and nothing leaves the
// machine.
const UPDATE_HOST = new URL(/kUpdateEndpointBase\s*=\s*"([^"]+)"/.exec(
  readFileSync(join(repo, "core", "net", "hosts.hpp"), "utf8"))[1]).hostname;


/** A scratch home with the stand-in opener and a private runtime folder. */
function makeHome() {
  const home = mkdtempSync(join(tmpdir(), "zf-browser-mode-"));
  mkdirSync(join(home, "bin"));
  mkdirSync(join(home, "run"), { mode: 0o700 });
  writeFileSync(join(home, "bin", "xdg-open"), `#!/bin/sh\necho "$1" >> '${join(home, "opened")}'\n`);
  chmodSync(join(home, "bin", "xdg-open"), 0o755);
  return home;
}

const started = [];

function start(home, args) {
  const child = spawn(binary, ["browser", ...args], {
    env: {
      PATH: `${join(home, "bin")}:${process.env.PATH}`,
      LANG: "C.UTF-8",
      HOME: home,
      XDG_RUNTIME_DIR: join(home, "run"),
      STEAM_ROOT: join(here, "../webdriver/testdata/steam_root"),
      ZF_NET_CONNECT_TO: `${UPDATE_HOST}:443:127.0.0.1:1`,
    },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let log = "";
  child.stderr.on("data", (chunk) => (log += chunk));
  const exited = new Promise((done) => child.once("exit", (code) => done(code)));
  started.push(child);
  return { child, exited, log: () => log };
}

/** The addresses opened so far, once there are `count`. */
async function opened(home, count) {
  for (let i = 0; i < 600; i++) {
    const file = join(home, "opened");
    const lines = existsSync(file) ? readFileSync(file, "utf8").split("\n").filter(Boolean) : [];
    if (lines.length >= count) return lines;
    await sleep(50);
  }
  throw new Error(`the browser was not asked to open ${count} address(es)`);
}

/**
 * The one-time address a forwarding page of the private folder stands for:
 * the page posts the code in a form to the server, and never opens an
 * address with it; this is the "#code=" address the same code would make.
 */
function addressIn(fileUrl) {
  check(fileUrl.startsWith("file://"), `not a forwarding page: ${fileUrl}`);
  const text = readFileSync(fileURLToPath(fileUrl), "utf8");
  const action = /<form method="post" action="(http:\/\/127\.0\.0\.1:\d+\/)v1\/session\/open"/.exec(text);
  const code = /<input type="hidden" name="code" value="([^"]+)">/.exec(text);
  check(action && code, `no form in ${fileUrl}`);
  return `${action[1]}#code=${code[1]}`;
}

/** The exit code, or "running" when the process has not ended in `ms`. */
function within(process, ms) {
  return Promise.race([process.exited, sleep(ms).then(() => "running")]);
}

/**
 * Ten tabs of one browser, each from a further start as a user opens one:
 * every tab still gets answers (a request held per tab would leave none from
 * the sixth on), and 退出 in one of them reaches all. Without shared workers
 * the pages beat instead of holding a request; the other tabs then learn of
 * the end from their next beat, at most 20 s later.
 */
async function tenTabs(browser, home, { sharedWorkers }) {
  const mode = start(home, ["--idle-timeout", "60"]);
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
  if (!sharedWorkers) await context.addInitScript(() => { delete window.SharedWorker; });
  const presence = [];
  context.on("request", (request) => {
    const path = new URL(request.url()).pathname;
    if (path.startsWith("/v1/presence")) presence.push(`${request.method()} ${path}`);
  });
  const pages = [];
  for (let i = 0; i < 10; i++) {
    if (i > 0) {
      const again = start(home, []);
      check((await within(again, 30000)) === 0, `start ${i + 1}: ${again.log()}`);
    }
    const urls = await opened(home, i + 1);
    const page = await context.newPage();
    await page.goto(urls[i]);
    await page.getByText("版本 0.1.0").waitFor({ timeout: 15000 });
    await page.getByRole("button", { name: "退出" }).waitFor({ timeout: 15000 });
    pages.push(page);
  }
  for (const [i, page] of pages.entries()) {
    const answer = await page.evaluate(async () => [typeof SharedWorker, (await fetch("/", { cache: "no-store" })).status]);
    check(answer[1] === 200, `tab ${i + 1}: ${answer[1]}`);
    check(answer[0] === (sharedWorkers ? "function" : "undefined"), `tab ${i + 1} has SharedWorker: ${answer[0]}`);
  }
  if (!sharedWorkers) {
    // A beat from each page and no held request (the worker's would not be
    // seen here, but there is none either).
    check(presence.length >= 10 && presence.every((line) => line === "POST /v1/presence/beat"), presence.join(", "));
  }
  await pages[9].getByRole("button", { name: "退出" }).click();
  const code = await within(mode, 15000);
  check(code === 0, `exit ${code}: ${mode.log()}`);
  for (const page of pages) await page.getByText("禅叠馆已退出").waitFor({ timeout: sharedWorkers ? 15000 : 30000 });
  await context.close();
}

const tests = {
  async "the page stays served while open, offers 退出, and the mode ends once its tab is closed"({ browser, home }) {
    const mode = start(home, ["--idle-timeout", String(IDLE_SECONDS)]);
    const [url] = await opened(home, 1);
    check(/^http:\/\/127\.0\.0\.1:\d+\/#code=[0-9a-f]{32}$/.test(addressIn(url)), url);
    const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
    const page = await context.newPage();
    await page.goto(url);
    await page.getByText("版本 0.1.0").waitFor({ timeout: 15000 });
    await page.getByRole("button", { name: "退出" }).waitFor({ timeout: 15000 });
    // Several idle limits pass with the tab open.
    check((await within(mode, IDLE_SECONDS * 3000)) === "running", "ended while its page was open");
    await context.close();
    const code = await within(mode, 60000);
    check(code === 0, `exit ${code}: ${mode.log()}`);
    check(mode.log().includes("no page is open any more"), mode.log());
    check(!existsSync(join(home, "run", "zenfold", "browser-mode.json")), "the instance file stays");
  },

  async "a tab without a session tells the user to start Zenfold again, and the spent code leaves no trace"({ browser, home }) {
    const mode = start(home, ["--idle-timeout", "60"]);
    const [url] = await opened(home, 1);
    const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
    const page = await context.newPage();
    await page.goto(url);
    await page.getByRole("button", { name: "退出" }).waitFor({ timeout: 15000 });
    check(!(await page.evaluate(() => window.location.href)).includes("code="), "the code stays in the address");
    // A new tab on the page's address, and the spent address once more.
    // The spent code comes back in the fragment, and in the forwarding page's
    // form once more.
    for (const address of [addressIn(url).split("#")[0], addressIn(url), url]) {
      const tab = await context.newPage();
      await tab.goto(address);
      await tab.getByText("这个页面属于正在运行的禅叠馆", { exact: false }).waitFor({ timeout: 15000 });
      const text = await tab.evaluate(() => document.body.innerText);
      check(text.includes("请重新启动禅叠馆"), text);
      for (const developer of ["zf-dev-token", "VITE_ZF_CORE_TOKEN", "--dev", "zenfold serve", "unauthorized"]) {
        check(!text.includes(developer), `${address}: "${developer}" shown: ${text}`);
      }
      check((await tab.getByRole("button", { name: "重试" }).count()) === 0, `${address}: 重试 shown`);
      await tab.close();
    }
    // The tabs without a session did not take the page's presence.
    await page.getByRole("button", { name: "退出" }).click();
    check((await within(mode, 15000)) === 0, mode.log());
    await context.close();
  },

  async "the forwarding page trades its code without ever opening an address with it, and the page works"({ browser, home }) {
    const mode = start(home, ["--idle-timeout", "60"]);
    const [url] = await opened(home, 1);
    const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
    const page = await context.newPage();
    // Every address the tab went to or asked for: what the history can hold.
    const visited = [];
    page.on("framenavigated", (frame) => visited.push(frame.url()));
    page.on("request", (request) => visited.push(request.url()));
    await page.goto(url);
    await page.getByRole("button", { name: "退出" }).waitFor({ timeout: 15000 });
    check(visited.some((address) => address.endsWith("/v1/session/open")), visited.join(", "));
    for (const address of visited) check(!address.includes("code="), `an address with the code: ${address}`);
    const port = new URL(addressIn(url).split("#")[0]).port;
    check((await page.evaluate(() => window.location.href)) === `http://127.0.0.1:${port}/`,
      await page.evaluate(() => window.location.href));
    const answer = await page.evaluate(async () => {
      const token = sessionStorage.getItem("zf-core-token");
      const response = await fetch("/v1/commands/library", {
        method: "POST",
        headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
        body: "{}",
      });
      return [response.status, Object.keys(await response.json())];
    });
    check(answer[0] === 200, JSON.stringify(answer));
    await page.getByRole("button", { name: "退出" }).click();
    check((await within(mode, 15000)) === 0, mode.log());
    await context.close();
  },

  async "Settings checks for updates in the browser mode, with the progress route"({ browser, home }) {
    const mode = start(home, ["--idle-timeout", "60"]);
    const [url] = await opened(home, 1);
    const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
    const page = await context.newPage();
    const asked = [];
    page.on("request", (request) => asked.push(`${request.method()} ${new URL(request.url()).pathname}`));
    await page.goto(url);
    await page.getByRole("button", { name: "退出" }).waitFor({ timeout: 15000 });
    await page.getByRole("link", { name: "设置" }).click();
    await page.getByRole("button", { name: "检查更新" }).waitFor({ timeout: 15000 });
    // The automatic check reached the program and ended against the closed
    // port: as a failure, or as the note that the channel has no release yet.
    await page.waitForFunction(() => document.body.textContent.includes("检查失败：")
      || !document.querySelector("[data-testid=update-version]")?.textContent.includes("未检查"), null, { timeout: 30000 });
    check(asked.includes("POST /v1/commands/check_update"), asked.join(", "));
    check((await page.getByText("自动更新只在桌面端壳里可用").count()) === 0, "the serve notice is shown");
    const progress = await page.evaluate(async () => {
      const token = sessionStorage.getItem("zf-core-token");
      const response = await fetch("/v1/update/progress?after=0", { headers: { Authorization: `Bearer ${token}` } });
      return [response.status, await response.json()];
    });
    check(progress[0] === 200 && progress[1].running === false && progress[1].next === 0, JSON.stringify(progress));
    await page.getByRole("button", { name: "退出" }).click();
    check((await within(mode, 15000)) === 0, mode.log());
    await context.close();
  },

  async "a second start opens a new page on the running one, and 退出 ends it for every page"({ browser, home }) {
    const mode = start(home, ["--idle-timeout", "60"]);
    const [first] = await opened(home, 1);
    const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
    const one = await context.newPage();
    await one.goto(first);
    await one.getByRole("button", { name: "退出" }).waitFor({ timeout: 15000 });

    const second = start(home, []);
    check((await within(second, 30000)) === 0, `second start: ${second.log()}`);
    const urls = await opened(home, 2);
    const [before, after] = urls.map(addressIn);
    check(after !== before && after.split("#")[0] === before.split("#")[0], `${before} ${after}`);
    const two = await context.newPage();
    await two.goto(urls[1]);
    await two.getByRole("button", { name: "退出" }).waitFor({ timeout: 15000 });

    await two.getByRole("button", { name: "退出" }).click();
    const code = await within(mode, 15000);
    check(code === 0, `exit ${code}: ${mode.log()}`);
    await one.getByText("禅叠馆已退出").waitFor({ timeout: 15000 });
    await two.getByText("禅叠馆已退出").waitFor({ timeout: 15000 });
    await context.close();
  },

  async "ten tabs of one browser all stay usable, and 退出 reaches every one"({ browser, home }) {
    await tenTabs(browser, home, { sharedWorkers: true });
  },

  async "ten tabs of a browser without shared workers beat instead, all stay usable, and 退出 reaches every one"({
    browser,
    home,
  }) {
    await tenTabs(browser, home, { sharedWorkers: false });
  },

  async "without a desktop portal, 导入平台库 offers a path field that imports an export file"({ browser, home }) {
    // The mode's session has no bus (no DBUS_SESSION_BUS_ADDRESS, no "bus"
    // in its runtime folder), so no system dialog can be shown.
    const mode = start(home, ["--idle-timeout", "60"]);
    const [url] = await opened(home, 1);
    const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
    const page = await context.newPage();
    await page.goto(url);
    await page.getByRole("button", { name: "退出" }).waitFor({ timeout: 15000 });
    await page.getByRole("link", { name: "多平台" }).click();
    const dialog = page.waitForResponse((response) => new URL(response.url()).pathname === "/v1/shell/open_file_dialog");
    await page.getByRole("button", { name: "导入平台库" }).click();
    const answer = await dialog;
    check(answer.status() === 503 && (await answer.json()).error === "dialog_unavailable", `dialog: ${answer.status()}`);
    const form = page.getByRole("form", { name: "按路径导入" });
    const file = join(here, "testdata", "epic-library-two-games.json");
    await form.getByRole("textbox").fill(`"${file}"\n`);
    await form.getByRole("button", { name: "导入这些文件" }).click();
    await page.getByText("Lantern Reach").waitFor({ timeout: 30000 });
    await page.getByText("Quiet Harbor").waitFor({ timeout: 15000 });
    await page.getByRole("button", { name: "清除导入（1 个文件）" }).waitFor({ timeout: 15000 });
    check((await form.count()) === 0, "the path field stays after the import");
    const stored = await page.evaluate(() => localStorage.getItem("zf-platform-imports"));
    check(stored === JSON.stringify([file]), `remembered: ${stored}`);
    // The next visit imports the remembered file again.
    await page.getByRole("link", { name: "概览" }).click();
    await page.getByRole("link", { name: "多平台" }).click();
    await page.getByText("Lantern Reach").waitFor({ timeout: 30000 });
    await page.getByRole("button", { name: "退出" }).click();
    check((await within(mode, 15000)) === 0, mode.log());
    await context.close();
  },

  async "a setting survives a restart: the page keeps its origin"({ home }) {
    const profile = join(home, "profile");
    const first = start(home, ["--idle-timeout", "60"]);
    const [url] = await opened(home, 1);
    let context = await launchChromiumProfile(profile);
    let page = await context.newPage();
    await page.goto(url);
    await page.getByRole("button", { name: "退出" }).waitFor({ timeout: 15000 });
    const theme = () => page.evaluate(() => document.documentElement.getAttribute("data-theme"));
    check((await theme()) !== "light", "light from the start");
    await page.getByRole("link", { name: "设置" }).click();
    await page.getByRole("button", { name: "浅色" }).click();
    check((await theme()) === "light", "the theme did not change");
    const origin = new URL(page.url()).origin;
    await page.getByRole("button", { name: "退出" }).click();
    check((await within(first, 15000)) === 0, `exit: ${first.log()}`);
    await context.close();

    const second = start(home, ["--idle-timeout", "60"]);
    const urls = await opened(home, 2);
    context = await launchChromiumProfile(profile);
    page = await context.newPage();
    await page.goto(urls[1]);
    await page.getByRole("button", { name: "退出" }).waitFor({ timeout: 15000 });
    check(new URL(page.url()).origin === origin, `${page.url()} is not on ${origin}`);
    check((await theme()) === "light", "the setting was lost");
    await context.close();
    second.child.kill("SIGTERM");
  },
};

await runScript({
  tests,
  prepare: (browser) => ({ browser, home: makeHome() }),
  tidy: ({ home }) => {
    for (const child of started.splice(0)) if (child.exitCode === null) child.kill("SIGKILL");
    rmSync(home, { recursive: true, force: true });
  },
});
