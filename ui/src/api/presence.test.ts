// The page's presence against a real HTTP server on 127.0.0.1 that holds the
// stream open and answers beats like the browser mode does. The held request
// is what the shared worker runs (holdPresence); the page itself beats here,
// since the test's browser has no shared workers.
import type { ServerResponse } from "node:http";
import { afterEach, describe, expect, it, vi } from "vitest";
import { reply, startTestServer, type TestServer } from "@/test/httpServer";
import { holdPresence, startPagePresence, type PagePresence, type PresenceState } from "./presence";

let server: TestServer | null = null;
let presence: PagePresence | null = null;
const streams: ServerResponse[] = [];
let holder: AbortController | null = null;

afterEach(async () => {
  vi.useRealTimers();
  holder?.abort();
  holder = null;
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
    if (request.url === "/v1/presence/beat" && request.method === "POST") {
      if (request.headers.authorization === "Bearer page-token") reply(response, 200, '{"mode":"browser"}');
      else reply(response, 401, '{"error":"unauthorized","detail":"凭据不对"}');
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

function start(baseUrl: string, token = "page-token", beatMs?: number) {
  presence = startPagePresence({ baseUrl, token: async () => token, beatMs });
  return presence;
}

/** Holds the request as the presence worker does; its states in order. */
function hold(baseUrl: string, token = "page-token") {
  holder = new AbortController();
  const mine = holder;
  const states: PresenceState[] = ["checking"];
  const p: PagePresence = {
    state: () => states[states.length - 1],
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    quit: async () => undefined,
    stop: () => mine.abort(),
  };
  const listeners = new Set<() => void>();
  void holdPresence({
    baseUrl,
    token: async () => token,
    retryMs: 10,
    signal: mine.signal,
    holding: () => !mine.signal.aborted,
    report: (state) => {
      states.push(state);
      for (const listener of listeners) listener();
    },
  });
  return p;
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

describe("holdPresence", () => {
  it("holds the presence in the browser mode", async () => {
    const { baseUrl, requests } = await browserModeServer();
    const p = hold(baseUrl);
    await reach(p, "browser");
    expect(requests.map((r) => r.url)).toEqual(["/v1/presence"]);
  });

  it.each([
    ["a server without the browser mode", "other-token"],
    ["a page without a token", ""],
  ])("is unavailable on %s", async (_, token) => {
    const { baseUrl } = await browserModeServer();
    const p = hold(baseUrl, token);
    await reach(p, "unavailable");
    expect(p.state()).toBe("unavailable");
  });

  it("is unavailable when nothing answers at all", async () => {
    const { baseUrl } = await browserModeServer();
    await server?.close();
    server = null;
    const p = hold(baseUrl);
    await reach(p, "unavailable");
  });

  it("takes the page back when the stream breaks off but the server is still there", async () => {
    const { baseUrl, requests } = await browserModeServer();
    const p = hold(baseUrl);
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
    const p = hold(baseUrl);
    await reach(p, "browser");
    await server?.close();
    server = null;
    await reach(p, "ended");
  });
});

describe("startPagePresence without shared workers", () => {
  it("beats every 20 s instead of holding a request, and quits with the page's token", async () => {
    expect(typeof SharedWorker).toBe("undefined");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const quits: string[] = [];
    const { baseUrl, requests } = await browserModeServer(quits);
    const beats = () => requests.filter((r) => r.url === "/v1/presence/beat");
    const p = start(baseUrl);
    expect(p.state()).toBe("checking");
    await vi.waitFor(() => expect(p.state()).toBe("browser"));
    expect(requests.map((r) => r.url)).toEqual(["/v1/presence/beat"]);
    for (let beat = 2; beat <= 4; beat++) {
      await vi.advanceTimersByTimeAsync(19_999);
      expect(beats()).toHaveLength(beat - 1);
      await vi.advanceTimersByTimeAsync(1);
      await vi.waitFor(() => expect(beats()).toHaveLength(beat));
    }
    expect(beats().every((r) => r.authorization === "Bearer page-token")).toBe(true);
    expect(requests.some((r) => r.url === "/v1/presence")).toBe(false);
    expect(p.state()).toBe("browser");

    await p.quit();
    expect(p.state()).toBe("ended");
    expect(quits).toEqual(["Bearer page-token application/json"]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(beats()).toHaveLength(4);
  });

  it.each([
    ["a server without the browser mode", "other-token"],
    ["a page without a token", ""],
  ])("is unavailable on %s", async (_, token) => {
    const { baseUrl } = await browserModeServer();
    const p = start(baseUrl, token);
    await reach(p, "unavailable");
  });

  it("says the mode has ended when a beat fails after the server went away", async () => {
    const { baseUrl } = await browserModeServer();
    const p = start(baseUrl, "page-token", 10);
    await reach(p, "browser");
    await server?.close();
    server = null;
    await reach(p, "ended");
  });
});
