// The page as the Windows window shows it, on its virtual host
// https://app.zenfold.example, in Debian's Chromium driven by playwright-core.
// Every request of that origin is routed (context.route) to zf-window-front,
// which answers it through the window's own ResourceRouter and route table
// (desktop/src/window/webview2/testing/window_front_main.cpp); the page also
// gets the window's document-start script. The shell's dialogs are answered
// by the front's stand-ins; the update host is a real HTTPS server on
// loopback, every other host of the program a closed port. Usage:
//   node window_host_chromium.mjs WINDOW_FRONT_BINARY [SCREENSHOT_DIR]
// Prints one line per test and ends with "N passed, N failed".
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { check, repo, runScript } from "./chromium.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const binary = resolve(process.argv[2] ?? join(repo, "build", "bin", "zf-window-front"));
const shots = process.argv[3] ? resolve(process.argv[3]) : null;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const ORIGIN = "https://app.zenfold.example";
const hostsText = readFileSync(join(repo, "core", "net", "hosts.hpp"), "utf8");
const UPDATE_BASE = /kUpdateEndpointBase\s*=\s*"([^"]+)"/.exec(hostsText)[1];
const UPDATE_HOST = new URL(UPDATE_BASE).hostname;
// Every host the program talks to; all but a test's own lead to a closed port.
const PROGRAM_HOSTS = [...new Set([...hostsText.matchAll(/"(?:https:\/\/)?([a-z0-9-]+(?:\.[a-z0-9-]+)+)[/"]/g)].map((m) => m[1]))];
const APP_VERSION = /kAppVersion\s*=\s*"([^"]+)"/.exec(
  readFileSync(join(repo, "desktop", "src", "lib", "config.hpp"), "utf8"))[1];
const CHOSEN_FILES = ["/home/someone/下载/epic-library.json", "/home/someone/ea library.json"];

/** A release server for the update host: an unstable manifest and a package signed by a fresh minisign key. */
async function startReleaseHost(folder, packageBytes) {
  const cert = join(folder, "cert.pem");
  const key = join(folder, "key.pem");
  execFileSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
    "-subj", `/CN=${UPDATE_HOST}`, "-addext", `subjectAltName=DNS:${UPDATE_HOST}`], { stdio: "ignore" });
  const secret = join(folder, "minisign.sec");
  const publicKey = join(folder, "minisign.pub");
  execFileSync("minisign", ["-G", "-W", "-s", secret, "-p", publicKey], { stdio: "ignore" });
  const packageFile = join(folder, "package");
  writeFileSync(packageFile, packageBytes);
  execFileSync("minisign", ["-S", "-s", secret, "-m", packageFile, "-x", `${packageFile}.minisig`], { stdio: "ignore" });
  const path = new URL(UPDATE_BASE).pathname;
  const manifest = JSON.stringify({
    version: "0.2.0-unstable.1",
    notes: "新版本",
    platforms: {
      "linux-x86_64": { signature: readFileSync(`${packageFile}.minisig`).toString("base64"), url: `${UPDATE_BASE}/package` },
    },
  });
  const server = createServer({ cert: readFileSync(cert), key: readFileSync(key) }, async (req, res) => {
    const asked = req.url.split("?")[0];
    if (asked === `${path}/unstable.json`) {
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(manifest);
    } else if (asked === `${path}/package`) {
      // In slices, so that the page polls while the download runs.
      res.writeHead(200, { "Content-Length": String(packageBytes.length) });
      const slice = Math.ceil(packageBytes.length / 8);
      for (let at = 0; at < packageBytes.length; at += slice) {
        res.write(packageBytes.subarray(at, at + slice));
        await sleep(250);
      }
      res.end();
    } else {
      res.writeHead(404);
      res.end("not here");
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    server,
    environment: {
      ZF_NET_CA_FILE: cert,
      ZF_UPDATE_PUBKEY: readFileSync(publicKey).toString("base64"),
      connectTo: `${UPDATE_HOST}:443:127.0.0.1:${server.address().port}`,
    },
  };
}

/**
 * Starts a copy of the front in `home` (an install replaces the running
 * executable) and gives back its first line and the way to ask it.
 */
async function startFront(home, { args = [], release = null } = {}) {
  const copy = join(home, "zf-window-front");
  copyFileSync(binary, copy);
  const connectTo = PROGRAM_HOSTS.filter((host) => !(release && host === UPDATE_HOST)).map((host) => `${host}:443:127.0.0.1:1`);
  if (release) connectTo.push(release.environment.connectTo);
  const child = spawn(copy, args, {
    env: {
      PATH: process.env.PATH,
      LANG: "C.UTF-8",
      HOME: home,
      STEAM_ROOT: join(here, "../webdriver/testdata/steam_root"),
      ZF_NET_CONNECT_TO: connectTo.join(","),
      ...(release ? { ZF_NET_CA_FILE: release.environment.ZF_NET_CA_FILE, ZF_UPDATE_PUBKEY: release.environment.ZF_UPDATE_PUBKEY } : {}),
    },
    stdio: ["pipe", "pipe", "pipe"],
  });
  let log = "";
  child.stderr.on("data", (chunk) => (log += chunk));
  const waiting = new Map();
  const events = [];
  let nextId = 1;
  let first;
  const started = new Promise((done) => (first = done));
  createInterface({ input: child.stdout, crlfDelay: Infinity }).on("line", (line) => {
    const message = JSON.parse(line);
    if ("script" in message) first(message);
    else if ("event" in message) events.push(message);
    else {
      waiting.get(message.id)?.(message);
      waiting.delete(message.id);
    }
  });
  const exited = new Promise((done) => child.once("exit", done));
  const hello = await Promise.race([started, exited.then(() => null), sleep(15000).then(() => null)]);
  if (!hello) {
    child.kill("SIGKILL");
    throw new Error(`the front did not start: ${log}`);
  }
  return {
    child,
    copy,
    hello,
    events,
    log: () => log,
    ask(request) {
      const id = nextId++;
      return new Promise((done) => {
        waiting.set(id, done);
        child.stdin.write(`${JSON.stringify({ id, ...request })}\n`);
      });
    },
    async stop() {
      child.stdin.end();
      await Promise.race([exited, sleep(5000)]);
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
    },
  };
}

/**
 * A page of a new context whose requests for the window's origin the front
 * answers, as the web view hands them to the window; every other request is
 * refused, so nothing leaves the machine. `seen` lists "METHOD /path?query"
 * per request and `answers` the front's answers in order. With `script`
 * false the page misses the window's document-start script, as a first
 * document might if the script were registered too late; the page then
 * counts the shared workers it makes (window.__zfSharedWorkers).
 */
async function windowPage(given, { script = true, ...options } = {}) {
  const front = await startFront(given.home, options);
  given.fronts.push(front);
  const context = await given.browser.newContext({ viewport: { width: 1280, height: 820 } });
  given.contexts.push(context);
  if (script) {
    await context.addInitScript({ content: front.hello.script });
  } else {
    await context.addInitScript(() => {
      window.__zfSharedWorkers = 0;
      const Original = window.SharedWorker;
      if (!Original) return;
      window.SharedWorker = function (...args) {
        window.__zfSharedWorkers += 1;
        return new Original(...args);
      };
    });
  }
  const seen = [];
  const answers = [];
  await context.route((url) => url.origin !== ORIGIN, (route) => route.abort());
  await context.route((url) => url.origin === ORIGIN, async (route) => {
    const request = route.request();
    const url = new URL(request.url());
    seen.push(`${request.method()} ${url.pathname}${url.search}`);
    const answer = await front.ask({
      method: request.method(),
      uri: request.url(),
      headers: Object.entries(await request.allHeaders()),
      body: (request.postDataBuffer() ?? Buffer.alloc(0)).toString("hex"),
    });
    const body = Buffer.from(answer.body, "hex");
    answers.push({ path: url.pathname, query: url.search, status: answer.status, body });
    await route.fulfill({ status: answer.status, headers: Object.fromEntries(answer.headers), body });
  });
  return { front, page: await context.newPage(), seen, answers };
}

// POSTs from inside the page, as its transport does: [status, parsed body].
const post = (page, path, body) =>
  page.evaluate(async ([path, body]) => {
    const response = await fetch(path, { method: "POST", headers: { "Content-Type": "application/json" }, body });
    return [response.status, await response.json()];
  }, [path, body]);

const tests = {
  async "the page finds its window host and posts its commands to its own origin"(given) {
    const { page, seen } = await windowPage(given);
    const response = await page.goto(`${ORIGIN}/`);
    check(response.status() === 200, `status ${response.status()}`);
    check(response.headers()["content-security-policy"]?.startsWith("default-src 'self'"), "policy header");
    check((await page.title()) === "Zenfold · 禅叠馆", "title");
    await page.getByText("版本 0.1.0").waitFor({ timeout: 15000 });
    const marks = await page.evaluate(() => {
      try {
        window.__ZF_HOST__ = "browser";
      } catch {}
      return [window.__ZF_HOST__, "__ZF_TEST_HOST__" in window, window.isSecureContext];
    });
    check(JSON.stringify(marks) === '["window",false,true]', `the window's mark: ${marks}`);
    check(seen.includes("POST /v1/commands/core_info"), seen.join(", "));
    // A window's page holds no session and no presence of the browser mode,
    // and has no 退出 button.
    check(!seen.some((line) => /\/v1\/(session|presence|core\b)/.test(line)), seen.join(", "));
    check((await page.getByRole("button", { name: "退出" }).count()) === 0, "退出 offered in a window");
    if (shots) await page.screenshot({ path: join(shots, "window-host-chromium.png") });
  },

  async "without the window's script the page knows its window from its origin and starts no worker"(given) {
    const { page, seen } = await windowPage(given, { script: false });
    await page.goto(`${ORIGIN}/`);
    await page.getByText("版本 0.1.0").waitFor({ timeout: 15000 });
    const facts = await page.evaluate(() => ["__ZF_HOST__" in window, window.__zfSharedWorkers]);
    check(JSON.stringify(facts) === "[false,0]", `no mark, shared workers made: ${JSON.stringify(facts)}`);
    check(seen.includes("POST /v1/commands/core_info"), seen.join(", "));
    // The window's transport: no session, no presence, no worker script.
    check(!seen.some((line) => /\/v1\/(session|presence|beat|core\b)|presenceWorker/.test(line)), seen.join(", "));
    check((await page.getByRole("button", { name: "退出" }).count()) === 0, "退出 offered in a window");
  },

  async "the library comes from the fixture machine through dispatch"(given) {
    const { page, seen } = await windowPage(given);
    await page.goto(`${ORIGIN}/library`);
    await page.getByText("Warframe").first().waitFor({ timeout: 15000 });
    await page.getByText("Resonite").first().waitFor({ timeout: 15000 });
    check(seen.includes("POST /v1/commands/library"), seen.join(", "));
    const [status, games] = await post(page, "/v1/commands/library", "{}");
    const ids = Array.isArray(games) ? games.map((game) => game.appid).sort((a, b) => a - b) : games;
    check(status === 200 && JSON.stringify(ids) === "[230410,2519830]", `${status} ${JSON.stringify(ids)}`);
    const [badStatus, bad] = await post(page, "/v1/commands/game_badges", '{"appid":0}');
    check(badStatus === 400 && JSON.stringify(bad) === '{"code":"invalid","detail":"appid 无效"}', `${badStatus} ${JSON.stringify(bad)}`);
    const cover = await page.evaluate(async () => {
      const response = await fetch("/covers/230410");
      return [response.status, response.headers.get("content-type")];
    });
    check(cover[0] === 200 && cover[1]?.startsWith("image/"), `cover ${cover}`);
  },

  async "the window's own operations answer through /v1/shell"(given) {
    const { page, front } = await windowPage(given, { args: ["--files", ...CHOSEN_FILES] });
    await page.goto(`${ORIGIN}/`);
    await page.getByText("版本 0.1.0").waitFor({ timeout: 15000 });
    const version = await post(page, "/v1/shell/version", "{}");
    check(JSON.stringify(version) === JSON.stringify([200, APP_VERSION]), `version ${version}`);
    const dialog = { title: "选择导出文件", multiple: true, filters: [{ name: "平台库导出", extensions: ["json"] }] };
    const chosen = await post(page, "/v1/shell/open_file_dialog", JSON.stringify(dialog));
    check(JSON.stringify(chosen) === JSON.stringify([200, CHOSEN_FILES]), `open_file_dialog ${JSON.stringify(chosen)}`);
    const asked = front.events.find((event) => event.event === "open_file_dialog");
    check(JSON.stringify(asked?.options) === JSON.stringify(dialog), `the dialog's options ${JSON.stringify(asked)}`);
    // The window's script made confirm the window's own box.
    const confirmed = await page.evaluate(() => window.confirm("要继续吗？"));
    check(confirmed === true, `confirm ${confirmed}`);
    check(front.events.some((event) => event.event === "confirm" && event.options.text === "要继续吗？"), JSON.stringify(front.events));
    const opened = await post(page, "/v1/shell/open_url", '{"url":"https://store.steampowered.com/app/230410/"}');
    check(opened[0] === 200 && opened[1] === null, `open_url ${opened}`);
    check(front.events.some((event) => event.event === "open_url" && event.url === "https://store.steampowered.com/app/230410/"),
      JSON.stringify(front.events));
    const refused = await post(page, "/v1/shell/open_url", '{"url":"file:///etc/hostname"}');
    check(refused[0] === 400 && typeof refused[1] === "string", `file: link ${refused}`);
    const unknown = await post(page, "/v1/shell/no_such_op", "{}");
    check(unknown[0] === 404 && unknown[1].error === "not_found", `unknown op ${JSON.stringify(unknown)}`);
  },

  async "Settings installs an update, reading its progress by polling"(given) {
    const packageBytes = Buffer.concat([Buffer.from("#!/bin/sh\necho updated zenfold\n"), Buffer.alloc(400000, "#"), Buffer.from("\n")]);
    const release = await startReleaseHost(given.home, packageBytes);
    given.servers.push(release.server);
    const { page, seen, answers, front } = await windowPage(given, { release });
    await page.goto(`${ORIGIN}/settings`);
    // The window's version puts the page on the unstable channel; its own
    // check finds the release.
    const install = page.getByRole("button", { name: "安装 0.2.0-unstable.1" });
    await install.waitFor({ timeout: 30000 });
    check(seen.includes("POST /v1/shell/version") && seen.includes("POST /v1/commands/check_update"), seen.join(", "));
    await install.click();
    await page.getByRole("button", { name: "已安装" }).waitFor({ timeout: 60000 });
    await page.getByText("下载完成，已安装").waitFor({ timeout: 15000 });
    const bar = await page.getByRole("progressbar", { name: "下载进度" }).getAttribute("aria-valuenow");
    check(bar === "100", `progress bar at ${bar}`);

    const installAt = seen.indexOf("POST /v1/commands/install_update");
    const polls = seen.map((line, at) => [line, at]).filter(([line]) => line.startsWith("GET /v1/update/progress?after="));
    // The progress is read from the start of this install (after=0), so a
    // first read may come just after the install was asked for.
    check(installAt >= 0 && polls.some(([, at]) => at > installAt), seen.join(", "));
    const progress = answers.filter((answer) => answer.path === "/v1/update/progress").map((answer) => JSON.parse(answer.body));
    check(progress.every((answer) => typeof answer.next === "number" && Array.isArray(answer.events)), JSON.stringify(progress));
    check(progress.some((answer) => answer.running === true && answer.events.length > 0), `never polled mid-download: ${JSON.stringify(progress)}`);
    const events = progress.flatMap((answer) => answer.events);
    const last = events[events.length - 1];
    check(JSON.stringify(last) === JSON.stringify({ downloaded: packageBytes.length, total: packageBytes.length, percent: 100, done: true }),
      `last event ${JSON.stringify(last)}`);
    check(readFileSync(front.copy).equals(packageBytes), "the program was not replaced by the package");
  },

  async "an unknown command's answer reaches the page as the client maps it"(given) {
    // The routes without the update commands, as under `zenfold serve`: the
    // window's Settings page asks check_update all the same.
    const { page, seen } = await windowPage(given, { args: ["--no-updates"] });
    await page.goto(`${ORIGIN}/settings`);
    await page.getByText("检查失败：Command check_update not found").waitFor({ timeout: 30000 });
    check(seen.includes("POST /v1/commands/check_update"), seen.join(", "));
    const table = [
      ["/v1/commands/Core_Info", "{}", 404, "Command Core_Info not found"],
      ["/v1/commands/no_such_command", "{}", 404, "Command no_such_command not found"],
      ["/v1/commands/core_info", "[1]", 400, "request body is not a JSON object"],
    ];
    for (const [path, body, status, text] of table) {
      const answer = await post(page, path, body);
      check(JSON.stringify(answer) === JSON.stringify([status, text]), `${path} ${body}: ${JSON.stringify(answer)}`);
    }
    const progress = await page.evaluate(async () => (await fetch("/v1/update/progress?after=0")).status);
    check(progress === 404, `progress without updates: ${progress}`);
  },
};

await runScript({
  tests,
  prepare: (browser) => ({ browser, home: mkdtempSync(join(tmpdir(), "zf-window-host-")), fronts: [], contexts: [], servers: [] }),
  tidy: async ({ home, fronts, contexts, servers }) => {
    for (const context of contexts) await context.close();
    for (const front of fronts) await front.stop();
    for (const server of servers) server.close();
    rmSync(home, { recursive: true, force: true });
  },
});
