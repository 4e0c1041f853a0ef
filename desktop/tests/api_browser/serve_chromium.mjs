// The page served by `zenfold serve`, in Debian's Chromium driven by
// playwright-core (taken from the page's own node_modules). Usage:
//   node serve_chromium.mjs ZENFOLD_BINARY [SCREENSHOT_DIR]
// Prints one line per test and ends with "N passed, N failed".
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { check, repo, runScript } from "./chromium.mjs";

const here = dirname(fileURLToPath(import.meta.url));

const binary = resolve(process.argv[2] ?? join(repo, "build", "bin", "zenfold"));
const shots = process.argv[3] ? resolve(process.argv[3]) : null;
// The server is given this token; the page gets it only through the printed
// one-time address.
const token = "zf-serve-chromium-token";
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function startServe(home) {
  const child = spawn(binary, ["serve", "--port", "0"], {
    env: {
      PATH: process.env.PATH,
      LANG: "C.UTF-8",
      HOME: home,
      STEAM_ROOT: join(here, "../webdriver/testdata/steam_root"),
      ZF_CORE_TOKEN: token,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  for (let i = 0; i < 200; i++) {
    const match = /zenfold serve: open ((http:\/\/127\.0\.0\.1:\d+)\/#code=[0-9a-f]{32}) /.exec(output);
    if (match) return { child, base: match[2], openUrl: match[1], output: () => output };
    if (child.exitCode !== null) break;
    await sleep(50);
  }
  child.kill("SIGKILL");
  throw new Error(`zenfold serve did not start:\n${output}`);
}

const PIXEL = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==";

// A loopback server that would hand out a picture to anyone who asks.
async function startPictureServer() {
  let requests = 0;
  const server = createServer((req, res) => {
    // A page of another website (no policy of its own).
    if (req.url === "/page") {
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      res.end("<!doctype html><title>elsewhere</title>");
      return;
    }
    requests++;
    res.writeHead(200, { "Content-Type": "image/png", "Access-Control-Allow-Origin": "*" });
    res.end(Buffer.from(PIXEL, "base64"));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { server, base: `http://127.0.0.1:${server.address().port}`, requests: () => requests };
}


const tests = {
  async "page loads from the printed address and posts its commands to its own origin"({ page, serve }) {
    check(!serve.output().includes(token), "the token is never printed");
    const asked = [];
    page.on("request", (request) => {
      const url = new URL(request.url());
      if (url.pathname.startsWith("/v1/")) asked.push(`${request.method()} ${url.pathname}`);
    });
    const response = await page.goto(serve.openUrl);
    check(response.status() === 200, `status ${response.status()}`);
    check(response.headers()["content-security-policy"]?.startsWith("default-src 'self'"), "policy header");
    check((await page.title()) === "Zenfold · 禅叠馆", "title");
    check(await page.evaluate(() => !("__ZF_TEST_HOST__" in window)), "no bridge in a browser");
    await page.getByText("版本 0.1.0").waitFor({ timeout: 15000 });
    check(new URL(page.url()).hash === "", "the code left the address");
    check((await page.evaluate(() => sessionStorage.getItem("zf-core-token"))) === token, "token kept for the tab");
    check(asked.includes("POST /v1/commands/core_info") && !asked.some((line) => line.startsWith("GET /v1/core")),
      asked.join(", "));
    check(await page.evaluate(() => !("__ZF_HOST__" in window)), "no window mark in a browser");
    if (shots) await page.screenshot({ path: join(shots, "serve-chromium.png") });
  },

  async "updates and the window's own operations stay off under serve"({ page, serve }) {
    await page.goto(serve.base + "/settings");
    await page.getByText("自动更新只在桌面端壳里可用").waitFor({ timeout: 15000 });
    const result = await page.evaluate(async (token) => {
      const post = async (path) => {
        const response = await fetch(path, { method: "POST", headers: { Authorization: `Bearer ${token}` }, body: "{}" });
        return [response.status, await response.json()];
      };
      return [await post("/v1/shell/version"), await post("/v1/commands/check_update"), await post("/v1/commands/core_info")];
    }, token);
    check(result[0][0] === 404 && result[0][1].error === "not_found", JSON.stringify(result[0]));
    check(result[1][0] === 404 && result[1][1] === "Command check_update not found", JSON.stringify(result[1]));
    check(result[2][0] === 200 && result[2][1].version === "0.1.0", JSON.stringify(result[2]));
  },

  async "deep routes reload into the page"({ page, serve }) {
    const response = await page.goto(serve.base + "/library");
    check(response.status() === 200, `status ${response.status()}`);
    check((await page.title()) === "Zenfold · 禅叠馆", "title");
    const missing = await page.goto(serve.base + "/assets/no-such-file.js");
    check(missing.status() === 404, `unknown file ${missing.status()}`);
  },

  async "API needs the bearer token"({ page, serve }) {
    await page.goto(serve.base + "/");
    const result = await page.evaluate(async (token) => {
      const without = await fetch("/v1/core");
      const wrong = await fetch("/v1/core", { headers: { Authorization: "Bearer wrong-token!" } });
      const right = await fetch("/v1/core", { headers: { Authorization: `Bearer ${token}` } });
      return [without.status, await without.json(), wrong.status, right.status, await right.json()];
    }, token);
    check(result[0] === 401 && result[1].error === "unauthorized" && typeof result[1].detail === "string", JSON.stringify(result));
    check(result[2] === 401, "wrong token");
    check(result[3] === 200 && result[4].version === "0.1.0", JSON.stringify(result));
  },

  async "another origin gets no CORS permission"({ page, serve }) {
    // localhost and 127.0.0.1 are different origins for the browser.
    const other = serve.base.replace("127.0.0.1", "localhost");
    await page.goto(other + "/");
    const outcome = await page.evaluate(async ([base, token]) => {
      try {
        await fetch(base + "/v1/core", { headers: { Authorization: `Bearer ${token}` } });
        return "read";
      } catch {
        return "refused";
      }
    }, [serve.base, token]);
    check(outcome === "refused", outcome);
  },

  async "another origin cannot trade a code"({ page, serve }) {
    const other = serve.base.replace("127.0.0.1", "localhost");
    await page.goto(other + "/");
    const outcome = await page.evaluate(async (base) => {
      try {
        await fetch(base + "/v1/session", {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify({ code: "0".repeat(32) }),
        });
        return "read";
      } catch {
        return "refused";
      }
    }, serve.base);
    check(outcome === "refused", outcome);
  },

  async "pictures from the Epic image host are allowed"({ page, serve }) {
    await page.goto(serve.base + "/");
    let asked = 0;
    await page.route("https://cdn1.epicgames.com/**", (route) => {
      asked++;
      return route.fulfill({ status: 200, contentType: "image/png", body: Buffer.from(PIXEL, "base64") });
    });
    const loaded = await page.evaluate(
      () =>
        new Promise((done) => {
          const img = new Image();
          img.onload = () => done(true);
          img.onerror = () => done(false);
          img.src = "https://cdn1.epicgames.com/offer/x/box.jpg";
        }),
    );
    check(loaded && asked === 1, `loaded ${loaded}, asked ${asked}`);
  },

  async "only the page's own origin can load a cover from the Steam cache"({ page, serve, pictures }) {
    const loads = (base) =>
      page.evaluate(
        (src) =>
          new Promise((done) => {
            const img = new Image();
            img.onload = () => done(img.naturalWidth > 0);
            img.onerror = () => done(false);
            img.src = src;
          }),
        base + "/covers/230410",
      );
    await page.goto(serve.base + "/");
    check(await loads(serve.base), "the page's own cover did not load");
    // Another site, and another port of this machine (the same site for the browser).
    for (const other of [pictures.base.replace("127.0.0.1", "localhost"), pictures.base]) {
      await page.goto(other + "/page");
      check(!(await loads(serve.base)), `${other} could load a cover`);
    }
  },

  async "pictures from hosts outside the policy are blocked"({ page, serve, pictures }) {
    await page.goto(serve.base + "/");
    const before = pictures.requests();
    const result = await page.evaluate(async (base) => {
      const violations = [];
      document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective));
      const loaded = await new Promise((done) => {
        const img = new Image();
        img.onload = () => done(true);
        img.onerror = () => done(false);
        img.src = base + "/cover.png";
      });
      await new Promise((done) => setTimeout(done, 200));
      return { loaded, violations };
    }, pictures.base);
    check(!result.loaded && result.violations.some((v) => v.startsWith("img-src")), JSON.stringify(result));
    check(pictures.requests() === before, "the blocked host was contacted");
  },
};

const home = mkdtempSync(join(tmpdir(), "zf-serve-chromium-"));
let serve;
let pictures;
await runScript({
  tests,
  setUp: async () => {
    serve = await startServe(home);
    pictures = await startPictureServer();
  },
  prepare: async (browser) => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
    return { context, page: await context.newPage(), serve, pictures };
  },
  tidy: ({ context }) => context.close(),
  tearDown: async () => {
    pictures?.server.close();
    if (serve) {
      serve.child.kill("SIGTERM");
      await Promise.race([new Promise((done) => serve.child.once("exit", done)), sleep(3000)]);
      if (serve.child.exitCode === null) serve.child.kill("SIGKILL");
    }
    rmSync(home, { recursive: true, force: true });
  },
});
