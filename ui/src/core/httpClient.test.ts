// @vitest-environment node
// The HTTP transport runs against a real server on 127.0.0.1 with Node's fetch.
import { afterEach, describe, expect, it, vi } from "vitest";
import { reply, startTestServer, type TestServer } from "@/test/httpServer";
import { createHttpClient, platformsPath } from "./client";

let server: TestServer | null = null;

afterEach(async () => {
  await server?.close();
  server = null;
});

async function serve(status: number, body: string, type?: string) {
  server = await startTestServer((_request, response) => reply(response, status, body, type));
  return server;
}

describe("HTTP client", () => {
  it("sends the bearer token and answers the parsed body", async () => {
    const { baseUrl, requests } = await serve(200, '{"version":"0.1.0","stage":"S1"}');
    const client = createHttpClient({ baseUrl: `${baseUrl}//`, token: "zf-dev-token" });
    await expect(client.coreInfo()).resolves.toEqual({ ok: true, data: { version: "0.1.0", stage: "S1" } });
    expect(requests).toEqual([{ url: "/v1/core", authorization: "Bearer zf-dev-token" }]);
  });

  it("sends no authorization header without a token", async () => {
    const { baseUrl, requests } = await serve(200, "[]");
    await createHttpClient({ baseUrl }).library();
    expect(requests).toEqual([{ url: "/v1/steam/library", authorization: undefined }]);
  });

  it.each([
    ["500 with an error body", 500, '{"error":"steam_root_not_found","detail":"没有 Steam"}', undefined, { code: "steam_root_not_found", detail: "没有 Steam" }],
    ["401 from the server", 401, '{"error":"unauthorized","detail":"token"}', undefined, { code: "unauthorized", detail: "token" }],
    ["404 with an empty body", 404, "", undefined, { code: "http_404", detail: "HTTP 404" }],
    ["403 with a body without error fields", 403, '{"x":1}', undefined, { code: "http_403", detail: "HTTP 403" }],
    ["502 with HTML", 502, "<html><body>Bad Gateway</body></html>", "text/html", { code: "invalid_response", detail: "响应不是合法 JSON" }],
    ["200 with text that is not JSON", 200, "ok", "text/plain", { code: "invalid_response", detail: "响应不是合法 JSON" }],
  ])("maps %s", async (_name, status, body, type, error) => {
    const { baseUrl } = await serve(status, body, type);
    await expect(createHttpClient({ baseUrl }).steamRoot()).resolves.toEqual({ ok: false, error });
  });

  it("answers null for a 200 with an empty body", async () => {
    const { baseUrl } = await serve(200, "");
    await expect(createHttpClient({ baseUrl }).collections()).resolves.toEqual({ ok: true, data: null });
  });

  it("gives up after 15000 ms by default", async () => {
    // The server accepts the request and never answers; the clock is ours.
    server = await startTestServer(() => undefined);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      let settled = false;
      const pending = createHttpClient({ baseUrl: server.baseUrl }).library();
      void pending.then(() => (settled = true));
      await vi.advanceTimersByTimeAsync(14999);
      expect(settled).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      await expect(pending).resolves.toEqual({ ok: false, error: { code: "timeout", detail: "请求超时（15000ms）" } });
    } finally {
      vi.useRealTimers();
    }
  });

  it("uses the given time-out in the detail", async () => {
    server = await startTestServer(() => undefined);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      const pending = createHttpClient({ baseUrl: server.baseUrl, timeoutMs: 30000 }).coreInfo();
      await vi.advanceTimersByTimeAsync(30000);
      await expect(pending).resolves.toEqual({ ok: false, error: { code: "timeout", detail: "请求超时（30000ms）" } });
    } finally {
      vi.useRealTimers();
    }
  });

  it("reports a refused connection as network_error", async () => {
    const { baseUrl } = await serve(200, "{}");
    await server?.close();
    server = null;
    const result = await createHttpClient({ baseUrl }).coreInfo();
    expect(result.ok).toBe(false);
    if (!result.ok) {
      expect(result.error.code).toBe("network_error");
      expect(result.error.detail).not.toBe("");
    }
  });

  it("answers channel_unavailable without a base address", async () => {
    await expect(createHttpClient({ baseUrl: "" }).coreInfo()).resolves.toEqual({
      ok: false,
      error: { code: "channel_unavailable", detail: "未配置 core 地址（HTTP 通道需要 baseUrl）" },
    });
  });

  it("puts the appid into the query of achievements and badges", async () => {
    const { baseUrl, requests } = await serve(200, "{}");
    const client = createHttpClient({ baseUrl });
    await client.achievements(570);
    await client.badges(440);
    await client.achievementOverview();
    expect(requests.map((r) => r.url)).toEqual([
      "/v1/steam/achievements?appid=570",
      "/v1/steam/badges?appid=440",
      "/v1/steam/achievements/overview",
    ]);
  });

  it("joins Steam ids with commas and answers null for a failure", async () => {
    const { baseUrl, requests } = await serve(500, '{"error":"boom","detail":"x"}');
    const client = createHttpClient({ baseUrl });
    await expect(client.steamNames([10, 20, 30])).resolves.toBeNull();
    await expect(client.steamNames([])).resolves.toEqual({});
    expect(requests.map((r) => r.url)).toEqual(["/v1/steam/names?ids=10,20,30"]);
  });
});

describe("platformsPath", () => {
  it.each([
    ["nothing", undefined, "/v1/platforms"],
    ["an empty user name", { gogUsername: "" }, "/v1/platforms"],
    ["a user name with a space", { gogUsername: "a b&c" }, "/v1/platforms?gog=a+b%26c"],
    [
      "import paths and an empty user name",
      { gogUsername: "", importPaths: ["/x y.json", "/z.json"] },
      "/v1/platforms/import?paths=%2Fx+y.json%1F%2Fz.json",
    ],
    ["import paths and a user name", { gogUsername: "me", importPaths: ["a"] }, "/v1/platforms/import?gog=me&paths=a"],
    ["an empty import list", { gogUsername: "me", importPaths: [] }, "/v1/platforms?gog=me"],
  ])("for %s", (_name, query, path) => {
    expect(platformsPath(query)).toBe(path);
  });

  it("joins the paths with U+001F, which the server splits again", () => {
    const path = platformsPath({ importPaths: ["/a.json", "/b c.json"] });
    const paths = new URL(`http://127.0.0.1${path}`).searchParams.get("paths");
    expect(paths?.split("\u001f")).toEqual(["/a.json", "/b c.json"]);
  });
});
