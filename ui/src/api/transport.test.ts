// @vitest-environment node
// The same-origin transport against a real server on 127.0.0.1: the request
// each command makes, and how every answer becomes a CoreResult.
import { afterEach, describe, expect, it } from "vitest";
import { reply, startTestServer, type TestServer } from "@/test/httpServer";
import { createCommandClient } from "./client";
import { readPlatforms } from "./hooks";
import { invokeCommand, pollUpdateProgress, postJson } from "./transport";

let server: TestServer | null = null;
const bodies: string[] = [];

afterEach(async () => {
  await server?.close();
  server = null;
  bodies.length = 0;
});

async function serve(status: number, body: string, type?: string) {
  server = await startTestServer((request, response) => {
    let text = "";
    request.on("data", (chunk: Buffer) => (text += chunk.toString("utf8")));
    request.on("end", () => {
      bodies.push(`${request.method} ${text}`);
      reply(response, status, body, type);
    });
  });
  return server;
}

function clientFor(baseUrl: string) {
  return createCommandClient({ invoke: (command, args) => invokeCommand(command, args, baseUrl) });
}

describe("same-origin commands", () => {
  it("posts the arguments to the command's path", async () => {
    const { baseUrl, requests } = await serve(200, '{"game_count":1}');
    await expect(clientFor(baseUrl).game_achievements({ appid: 570 })).resolves.toEqual({ ok: true, data: { game_count: 1 } });
    expect(requests.map((request) => request.url)).toEqual(["/v1/commands/game_achievements"]);
    expect(bodies).toEqual(['POST {"appid":570}']);
  });

  it("sends import_platforms with its paths and the user name", async () => {
    const { baseUrl, requests } = await serve(200, "[]");
    await readPlatforms(clientFor(baseUrl), { gogUsername: "", importPaths: ["/a.json"] });
    expect(requests.map((request) => request.url)).toEqual(["/v1/commands/import_platforms"]);
    expect(bodies).toEqual(['POST {"paths":["/a.json"],"gogUsername":""}']);
  });

  it.each([
    ["a command error", 400, '{"code":"invalid","detail":"appid 无效"}', undefined, { code: "invalid", detail: "appid 无效" }],
    ["a rejection text", 400, '"invalid args `appid` for command `game_badges`: x"', undefined,
      { code: "invoke_failed", detail: "invalid args `appid` for command `game_badges`: x" }],
    ["an unknown name", 404, '"Command nope not found"', undefined, { code: "invoke_failed", detail: "Command nope not found" }],
    ["the host's refusal", 401, '{"error":"unauthorized","detail":"token"}', undefined, { code: "unauthorized", detail: "token" }],
    ["a budget that ran out", 504, '{"code":"timeout","detail":"命令超时"}', undefined, { code: "timeout", detail: "命令超时" }],
    ["an empty error", 502, "", undefined, { code: "http_502", detail: "HTTP 502" }],
    ["HTML", 502, "<html></html>", "text/html", { code: "invalid_response", detail: "响应不是合法 JSON" }],
  ])("maps %s", async (_name, status, body, type, error) => {
    const { baseUrl } = await serve(status, body, type);
    await expect(clientFor(baseUrl).game_badges({ appid: 1 })).resolves.toEqual({ ok: false, error });
  });

  it("answers a time-out and a refused connection as failures", async () => {
    server = await startTestServer(() => {
      // Never answers.
    });
    await expect(postJson("/v1/commands/library", {}, { timeoutMs: 50, baseUrl: server.baseUrl, token: async () => undefined }))
      .rejects.toEqual({ code: "timeout", detail: "请求超时（50ms）" });
    await expect(postJson("/v1/commands/library", {}, { timeoutMs: 1000, baseUrl: "http://127.0.0.1:1", token: async () => undefined }))
      .rejects.toMatchObject({ code: "network_error" });
  });
});

describe("update progress", () => {
  it("hands over only the events sent after the first poll, in order", async () => {
    let next = 1;
    const events: unknown[] = [{ downloaded: 1 }];
    server = await startTestServer((request, response) => {
      const after = Number(new URL(request.url ?? "", "http://x").searchParams.get("after"));
      reply(response, 200, JSON.stringify({ next, running: true, events: events.slice(after) }));
    });
    const seen: unknown[] = [];
    const stop = pollUpdateProgress((payload) => seen.push(payload), { intervalMs: 10, baseUrl: server.baseUrl });
    await new Promise((resolve) => setTimeout(resolve, 60));
    events.push({ downloaded: 2 }, { downloaded: 3, done: true });
    next = 3;
    await expect.poll(() => seen, { timeout: 5000 }).toEqual([{ downloaded: 2 }, { downloaded: 3, done: true }]);
    stop();
    expect(server.requests.every((request) => request.url.startsWith("/v1/update/progress?after="))).toBe(true);
  });

  it("reads once more when stopped, handing over what came since the last poll", async () => {
    let next = 0;
    const events: unknown[] = [];
    server = await startTestServer((request, response) => {
      const after = Number(new URL(request.url ?? "", "http://x").searchParams.get("after"));
      reply(response, 200, JSON.stringify({ next, running: next < 2, events: events.slice(after) }));
    });
    const seen: unknown[] = [];
    // Polled rarely: the events below come between two polls.
    const stop = pollUpdateProgress((payload) => seen.push(payload), { intervalMs: 60000, baseUrl: server.baseUrl });
    await expect.poll(() => server?.requests.length, { timeout: 5000 }).toBe(1);
    events.push({ downloaded: 5 }, { downloaded: 10, done: true });
    next = 2;
    await stop();
    expect(seen).toEqual([{ downloaded: 5 }, { downloaded: 10, done: true }]);
    await stop();
    expect(server.requests.map((request) => request.url)).toEqual(["/v1/update/progress?after=0", "/v1/update/progress?after=0"]);
  });
});
