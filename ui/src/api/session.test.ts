// The one-time code exchange against a real HTTP server on 127.0.0.1.
import { afterEach, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "@/test/httpServer";
import { createCommandClient } from "./client";
import { buildToken } from "./config";
import { invokeCommand } from "./transport";
import {
  SESSION_TOKEN_KEY,
  beginBrowserSession,
  codeFromHash,
  exchangeCode,
  resetBrowserSessionForTesting,
  sessionToken,
} from "./session";

let server: TestServer | null = null;
const posted: { contentType: string | undefined; body: string }[] = [];

/** A server that trades the code "good" once for "tab-token" and answers every command as core_info. */
async function startServer() {
  let spent = false;
  server = await startTestServer((request, response) => {
    if (request.method === "POST" && request.url === "/v1/session") {
      let body = "";
      request.on("data", (chunk) => (body += chunk));
      request.on("end", () => {
        posted.push({ contentType: request.headers["content-type"], body });
        const ok = !spent && JSON.parse(body).code === "good";
        if (ok) spent = true;
        response.writeHead(ok ? 200 : 403, { "Content-Type": "application/json" });
        response.end(ok ? '{"token":"tab-token"}' : '{"error":"invalid_code","detail":"used"}');
      });
      return;
    }
    response.writeHead(200, { "Content-Type": "application/json" });
    response.end('{"version":"0.1.0","stage":"S1"}');
  });
  return server;
}

/** The page's client over the transport, posting to the server at `baseUrl` with the session's token. */
function clientOf(baseUrl: string) {
  return createCommandClient({ invoke: (command, args) => invokeCommand(command, args, baseUrl) });
}

afterEach(async () => {
  await server?.close();
  server = null;
  posted.length = 0;
  resetBrowserSessionForTesting();
  sessionStorage.clear();
  window.history.replaceState(null, "", "/");
});

describe("codeFromHash", () => {
  it.each([
    ["#code=ab12", "ab12"],
    ["#code=ab12&x=1", "ab12"],
    ["#x=1&code=ff", "ff"],
    ["#code=", null],
    ["#other=1", null],
    ["", null],
  ])("reads %j", (hash, code) => {
    expect(codeFromHash(hash)).toBe(code);
  });
});

describe("buildToken", () => {
  it.each([
    ["set by the build", "built", false, "built"],
    ["set by the build in development", "built", true, "built"],
    ["development build", undefined, true, "zf-dev-token"],
    ["released build", undefined, false, ""],
    ["released build with an empty variable", "", false, ""],
  ])("%s", (_name, fromBuild, development, token) => {
    expect(buildToken(fromBuild, development)).toBe(token);
  });
});

describe("browser session", () => {
  it("drops the code from the address at once and sends the traded token", async () => {
    const { baseUrl, requests } = await startServer();
    window.history.replaceState(null, "", "/library?tab=1#code=good");
    beginBrowserSession(baseUrl);
    expect(window.location.pathname + window.location.search + window.location.hash).toBe("/library?tab=1");

    await expect(clientOf(baseUrl).core_info()).resolves.toMatchObject({ ok: true });
    expect(posted).toEqual([{ contentType: "application/json", body: '{"code":"good"}' }]);
    expect(requests.at(-1)).toEqual({ url: "/v1/commands/core_info", authorization: "Bearer tab-token" });
    expect(sessionStorage.getItem(SESSION_TOKEN_KEY)).toBe("tab-token");
  });

  it("keeps working after a reload from the token in session storage", async () => {
    const { baseUrl, requests } = await startServer();
    sessionStorage.setItem(SESSION_TOKEN_KEY, "stored-token");
    beginBrowserSession(baseUrl);
    await clientOf(baseUrl).core_info();
    expect(posted).toEqual([]);
    expect(requests).toEqual([{ url: "/v1/commands/core_info", authorization: "Bearer stored-token" }]);
  });

  it("stores nothing for a refused code and exchanges at most once per load", async () => {
    const { baseUrl } = await startServer();
    window.history.replaceState(null, "", "/#code=spent");
    beginBrowserSession(baseUrl);
    window.history.replaceState(null, "", "/#code=good");
    beginBrowserSession(baseUrl);
    // The development build of the tests falls back to its compiled-in token.
    await expect(sessionToken()).resolves.toBe("zf-dev-token");
    expect(posted.map((request) => request.body)).toEqual(['{"code":"spent"}']);
    expect(sessionStorage.getItem(SESSION_TOKEN_KEY)).toBeNull();
  });

  it("answers null when the server cannot be reached or gives no token", async () => {
    const { baseUrl } = await startServer();
    await expect(exchangeCode(baseUrl, "wrong")).resolves.toBeNull();
    await server?.close();
    server = null;
    await expect(exchangeCode(baseUrl, "good")).resolves.toBeNull();
  });
});
