// The page's presence against a real HTTP server on 127.0.0.1 that holds the
// stream open like the browser mode does.
import type { ServerResponse } from "node:http";
import { afterEach, describe, expect, it } from "vitest";
import { reply, startTestServer, type TestServer } from "@/test/httpServer";
import { startPagePresence, type PagePresence, type PresenceState } from "./presence";

let server: TestServer | null = null;
let presence: PagePresence | null = null;
const streams: ServerResponse[] = [];

afterEach(async () => {
  presence?.stop();
  presence = null;
  for (const stream of streams.splice(0)) stream.destroy();
  await server?.close();
  server = null;
});

/** Serves /v1/presence as the browser mode does and records /v1/quit. */
async function browserModeServer(quits: string[] = []) {
  server = await startTestServer((request, response) => {
    if (request.url === "/v1/presence" && request.headers.authorization === "Bearer page-token") {
      response.writeHead(200, { "Content-Type": "text/plain; charset=utf-8" });
      response.write('{"mode":"browser"}\n');
      streams.push(response);
      return;
    }
    if (request.url === "/v1/quit" && request.method === "POST") {
      quits.push(`${request.headers.authorization} ${request.headers["content-type"]}`);
      reply(response, 202, '{"quitting":true}');
      for (const stream of streams.splice(0)) stream.end();
      return;
    }
    reply(response, 404, '{"error":"not_found","detail":"没有这个接口"}');
  });
  return server;
}

function start(baseUrl: string, token = "page-token") {
  presence = startPagePresence({ baseUrl, token: async () => token, retryMs: 10 });
  return presence;
}

/** Resolves with the state once it is `wanted`. */
function reach(p: PagePresence, wanted: PresenceState): Promise<void> {
  return new Promise((resolve) => {
    if (p.state() === wanted) return resolve();
    const stop = p.subscribe(() => {
      if (p.state() === wanted) {
        stop();
        resolve();
      }
    });
  });
}

describe("startPagePresence", () => {
  it("holds the presence in the browser mode and quits with the page's token", async () => {
    const quits: string[] = [];
    const { baseUrl, requests } = await browserModeServer(quits);
    const p = start(baseUrl);
    expect(p.state()).toBe("checking");
    await reach(p, "browser");
    expect(requests.map((r) => r.url)).toEqual(["/v1/presence"]);
    await p.quit();
    expect(p.state()).toBe("ended");
    expect(quits).toEqual(["Bearer page-token application/json"]);
  });

  it.each([
    ["a server without the browser mode", "other-token"],
    ["a page without a token", ""],
  ])("is unavailable on %s", async (_, token) => {
    const { baseUrl } = await browserModeServer();
    const p = start(baseUrl, token);
    await reach(p, "unavailable");
    expect(p.state()).toBe("unavailable");
  });

  it("is unavailable when nothing answers at all", async () => {
    const { baseUrl } = await browserModeServer();
    await server?.close();
    server = null;
    const p = start(baseUrl);
    await reach(p, "unavailable");
  });

  it("takes the page back when the stream breaks off but the server is still there", async () => {
    const { baseUrl, requests } = await browserModeServer();
    const p = start(baseUrl);
    await reach(p, "browser");
    streams.splice(0).forEach((stream) => stream.destroy());
    await new Promise<void>((resolve) => {
      const check = () => (streams.length > 0 ? resolve() : setTimeout(check, 5));
      check();
    });
    expect(requests.filter((r) => r.url === "/v1/presence")).toHaveLength(2);
    expect(p.state()).toBe("browser");
  });

  it("ends when another page quit and the server went away", async () => {
    const { baseUrl } = await browserModeServer();
    const p = start(baseUrl);
    await reach(p, "browser");
    await server?.close();
    server = null;
    await reach(p, "ended");
  });
});
