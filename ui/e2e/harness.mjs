// Shared plumbing of the end-to-end scripts: a temporary machine (Steam root,
// assets, home), `zenfold serve` on a free loopback port, and Debian's
// Chromium driven through playwright-core.
import { spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { createAssetsDir, createSteamRoot } from "./steamFixture.mjs";

const REPO_ROOT = resolve(fileURLToPath(new URL("../..", import.meta.url)));
/** The token the test servers are given (ZF_CORE_TOKEN) and the pages hold. */
export const TOKEN = process.env.ZF_CORE_TOKEN || "zf-e2e-token";
/** Where the page keeps its token for the tab (session storage). */
const SESSION_TOKEN_KEY = "zf-core-token";
const CHROMIUM = process.env.ZF_CHROMIUM || "/usr/bin/chromium";

/** The zenfold executable of the main build, or of $ZF_BUILD_DIR. */
export function zenfoldBinary() {
  if (process.env.ZF_ZENFOLD) return process.env.ZF_ZENFOLD;
  const buildDir = process.env.ZF_BUILD_DIR || join(REPO_ROOT, "build");
  return join(buildDir, "bin", "zenfold");
}

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** A few cover pictures of the build's demo machine (empty when it has none). */
export function demoCoverPictures(count = 8) {
  const cache = join(dirname(dirname(zenfoldBinary())), "demo", "steam", "appcache", "librarycache");
  if (!existsSync(cache)) return [];
  return readdirSync(cache)
    .filter((name) => name.endsWith("_library_600x900.jpg"))
    .slice(0, count)
    .map((name) => join(cache, name));
}

/**
 * A fresh machine in a temporary folder and `zenfold serve` reading it. The
 * home and configuration variables point into the folder so that nothing of
 * the real user's launchers leaks in. The server is given TOKEN, which every
 * page of openPage holds, unless `fixedToken` is false: it then makes its own
 * token, reachable only through the address it prints (`openUrl`).
 */
export async function startMachine({
  generatedGames = 0,
  platformEntries = 100,
  fixedToken = true,
  demo = false,
  coverPictures = [],
  // false: a machine without Steam (no STEAM_ROOT, an empty home), for the
  // first start of a player with other stores only.
  steam = true,
} = {}) {
  const dir = mkdtempSync(join(tmpdir(), "zf-e2e-"));
  const port = await freePort();
  const binary = zenfoldBinary();
  if (!existsSync(binary)) throw new Error(`zenfold not built: ${binary}`);
  // Stand-ins for the system's opener and its scheme question, first on the
  // search path: a started game or opened folder is written down instead of
  // reaching a real launcher. Steam counts as installed, nothing else does.
  const bin = join(dir, "bin");
  const openedLog = join(dir, "opened");
  mkdirSync(bin, { recursive: true });
  writeFileSync(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s|%s\\n' "$#" "$1" >> '${openedLog}'\n`);
  writeFileSync(
    join(bin, "xdg-mime"),
    `#!/bin/sh\n[ "$3" = x-scheme-handler/steam ] && echo steam.desktop\nexit 0\n`,
  );
  chmodSync(join(bin, "xdg-open"), 0o755);
  chmodSync(join(bin, "xdg-mime"), 0o755);
  const env = {
    PATH: `${bin}:${process.env.PATH}`,
    LANG: "C.UTF-8",
    HOME: join(dir, "home"),
    XDG_CONFIG_HOME: join(dir, "home", ".config"),
    ...(fixedToken ? { ZF_CORE_TOKEN: TOKEN } : {}),
  };
  // `demo`: the bundled demo machine of the build (`zenfold --demo`) instead
  // of a fixture machine.
  let steamRoot = null;
  if (!demo) {
    steamRoot = createSteamRoot(join(dir, "steam"), { generatedGames, coverPictures });
    if (steam) env.STEAM_ROOT = steamRoot;
    env.ZF_ASSETS_DIR = createAssetsDir(join(dir, "assets"), { count: platformEntries });
  }
  const args = [...(demo ? ["--demo"] : []), "serve", "--port", String(port)];
  const child = spawn(binary, args, { env, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  const baseUrl = `http://127.0.0.1:${port}`;

  const machine = {
    dir,
    baseUrl,
    steamRoot,
    output: () => output,
    /** What the program handed to the opener, one "argument count|address" line each. */
    opened: () => (existsSync(openedLog) ? readFileSync(openedLog, "utf8").split("\n").filter((line) => line !== "") : []),
    /** The last address to open that the server printed, or null. */
    openUrl() {
      const found = [...output.matchAll(/zenfold serve: open (http:\/\/127\.0\.0\.1:\d+\/#code=[0-9a-f]+)/g)];
      return found.length === 0 ? null : found[found.length - 1][1];
    },
    /** GET of an API path with the development token, parsed as JSON. */
    async api(path) {
      const response = await fetch(baseUrl + path, { headers: { Authorization: `Bearer ${TOKEN}` } });
      const text = await response.text();
      return { status: response.status, body: text === "" ? null : JSON.parse(text) };
    },
    async stop() {
      if (child.exitCode === null) {
        child.kill("SIGTERM");
        await Promise.race([new Promise((done) => child.once("exit", done)), sleep(3000)]);
        if (child.exitCode === null) child.kill("SIGKILL");
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };

  // Ready once the API answers (or, without the fixed token, once the address
  // is printed); give up after 30 s.
  for (let attempt = 0; attempt < 300; attempt++) {
    if (child.exitCode !== null) break;
    if (!fixedToken && machine.openUrl()) return machine;
    try {
      const { status } = await machine.api("/v1/core");
      if (status === 200) return machine;
    } catch {
      // Not listening yet.
    }
    await sleep(100);
  }
  await machine.stop();
  throw new Error(`zenfold serve did not become ready:\n${output}`);
}

export async function launchBrowser({ extraArgs = [] } = {}) {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      ...extraArgs,
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

/**
 * Makes every host but the loopback server fail to resolve inside the browser,
 * as on a machine without a way out. Measurements use it instead of answering
 * such requests from the test (`answerOutside: false`), which costs the page a
 * round trip through the driver for every cover picture.
 */
export const OFFLINE_RESOLVER_ARGS = ["--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"];

/**
 * A page with its own storage, holding the servers' TOKEN for its tab unless
 * `withToken` is false. Requests that leave the loopback server (the cover
 * pictures of the image hosts) are answered at once with 404, since this
 * machine has no way out, unless `answerOutside` is false.
 */
export async function openPage(
  browser,
  machine,
  {
    theme = "dark",
    viewport = { width: 1280, height: 800 },
    uncompressed = false,
    answerOutside = true,
    withToken = true,
  } = {},
) {
  const context = await browser.newContext({
    viewport,
    locale: "zh-CN",
    colorScheme: theme === "light" ? "light" : "dark",
    // The server's gzip of a multi-megabyte answer takes far longer than the
    // scan itself; the long-wall runs ask for the plain body.
    extraHTTPHeaders: uncompressed ? { "Accept-Encoding": "identity" } : {},
  });
  await context.addInitScript((stored) => {
    if (!localStorage.getItem("zf-ui")) localStorage.setItem("zf-ui", stored);
  }, JSON.stringify({ state: { theme, sidebarCollapsed: false, density: "comfortable" }, version: 0 }));
  if (withToken) {
    await context.addInitScript(([key, token]) => sessionStorage.setItem(key, token), [SESSION_TOKEN_KEY, TOKEN]);
  }
  if (answerOutside) {
    await context.route(
      (url) => url.origin !== machine.baseUrl,
      (route) => route.fulfill({ status: 404, body: "" }),
    );
  }
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.errors = errors;
  return page;
}

/** Runs named async tests one after another and prints the closing count line. */
export async function runTests(tests, { filter } = {}) {
  let passed = 0;
  let failed = 0;
  for (const [name, test] of tests) {
    if (filter && !name.includes(filter)) continue;
    const started = Date.now();
    try {
      await test();
      passed++;
      console.log(`ok   ${name} (${Date.now() - started} ms)`);
    } catch (error) {
      failed++;
      console.log(`FAIL ${name}\n     ${String(error?.stack ?? error).split("\n").join("\n     ")}`);
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0;
}

/** A locator's text, trimmed. */
export async function text(locator) {
  return (await locator.textContent())?.trim() ?? "";
}

/** The shown-games counter of the wall, as a number. */
export async function wallCount(page) {
  const counter = page.getByTestId("wall-count");
  await counter.waitFor();
  return Number((await text(counter)).replace(/\D/g, ""));
}

/**
 * Types `text` into the wall's search and waits until the drawn wall is
 * filtered with it: the search is committed a frame after the keys, and the
 * wall follows when React has time.
 */
export async function searchWall(page, text) {
  await page.getByRole("searchbox", { name: "搜索游戏名或 appid" }).fill(text);
  await wallFilteredWith(page, text);
}

/** Waits until the drawn wall is filtered with `text`. */
export function wallFilteredWith(page, text) {
  return page.waitForFunction((typed) => document.querySelector("[data-search]")?.getAttribute("data-search") === typed, text);
}

/** A function that opens `path` of `machine` in a new page of `browser`, with openPage's options. */
export function visitor(browser, machine, defaults = {}) {
  return async (path, options = {}) => {
    const page = await openPage(browser, machine, { ...defaults, ...options });
    await page.goto(machine.baseUrl + path);
    return page;
  };
}

/**
 * Runs a file's cases (the command line's first argument filters them by
 * name), then `close()` whatever happened, and sets the exit code.
 */
export async function runFile(tests, close) {
  let ok = false;
  try {
    ok = await runTests(tests, { filter: process.argv[2] });
  } finally {
    await close();
  }
  process.exitCode = ok ? 0 : 1;
}
