import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import type { PlatformGame, ZfBridge } from "@/core";
import { fakeBridge, Rejection, renderPage } from "../pageHarness";
import PlatformsPage from "./PlatformsPage";

function entry(index: number, fields: Partial<PlatformGame> = {}): PlatformGame {
  return {
    mediaKey: `epic:${index}`,
    source: "epic",
    sourceId: String(index),
    title: `Game ${index}`,
    owned: true,
    playtimeMinutes: null,
    coverUrl: null,
    steamOwned: null,
    steamAppId: null,
    steamMatchName: null,
    ...fields,
  };
}

afterEach(() => {
  delete window.__ZF_BRIDGE__;
});

function cards() {
  // Plain selectors: role queries over a hundred cards are slow in jsdom.
  return Array.from(screen.getByLabelText("多平台条目").querySelectorAll(":scope > li"));
}

describe("PlatformsPage", { timeout: 20_000 }, () => {
  it("pages 100 entries by 48 and starts again at 48 after a search key", async () => {
    const entries = Array.from({ length: 100 }, (_, i) => entry(i));
    renderPage(<PlatformsPage />, fakeBridge({ platforms: entries, steam_names: {} }));
    await screen.findByLabelText("多平台条目");
    expect(cards()).toHaveLength(48);
    fireEvent.click(screen.getByRole("button", { name: "加载更多（还有 52 条）" }));
    expect(cards()).toHaveLength(96);
    fireEvent.click(screen.getByRole("button", { name: "加载更多（还有 4 条）" }));
    expect(cards()).toHaveLength(100);
    expect(screen.queryByRole("button", { name: /加载更多/ })).not.toBeInTheDocument();
    fireEvent.change(screen.getByRole("searchbox", { name: "搜索标题或平台" }), { target: { value: "g" } });
    expect(cards()).toHaveLength(48);
  });

  it("finds entries by platform and keeps counting every platform", async () => {
    renderPage(
      <PlatformsPage />,
      fakeBridge({
        platforms: [entry(1, { source: "xbox", title: "Halo" }), entry(2), entry(3, { source: "gog", title: "Witcher" })],
        steam_names: {},
      }),
    );
    await screen.findAllByRole("listitem");
    await userEvent.type(screen.getByRole("searchbox"), "xbox");
    expect(cards()).toHaveLength(1);
    expect(screen.getByText("Halo")).toBeInTheDocument();
    const counters = screen.getByLabelText("平台计数");
    expect(within(counters).getByText("Xbox / Game Pass 1")).toBeInTheDocument();
    expect(within(counters).getByText("Epic 1")).toBeInTheDocument();
    expect(within(counters).getByText("GOG 1")).toBeInTheDocument();
  });

  it("shows the appid of an untitled match until its Steam name arrives", async () => {
    let release: (names: Record<string, string>) => void = () => {};
    const names = new Promise<Record<string, string>>((resolve) => (release = resolve));
    renderPage(
      <PlatformsPage />,
      fakeBridge({
        platforms: [entry(1, { title: "", steamAppId: 570, steamOwned: true, steamMatchName: "Dota 2" }), entry(2, { title: "" })],
        steam_names: () => names,
      }),
    );
    expect(await screen.findByText("#570")).toBeInTheDocument();
    expect(screen.getByText("未知")).toBeInTheDocument();
    expect(screen.getByText("Steam 也有")).toHaveAttribute("title", "Dota 2");
    await act(async () => release({ "570": "Dota 2" }));
    expect(await screen.findByText("Dota 2")).toBeInTheDocument();
  });

  it("shows ownership and match states", async () => {
    renderPage(
      <PlatformsPage />,
      fakeBridge({
        platforms: [entry(1, { owned: null, steamOwned: false }), entry(2, { owned: false, steamOwned: null })],
        steam_names: {},
      }),
    );
    const [first, second] = await screen.findAllByRole("listitem");
    expect(within(first!).getByText("归属未知")).toBeInTheDocument();
    expect(within(first!).getByText("Steam 没有")).toBeInTheDocument();
    expect(within(second!).getByText("未拥有")).toBeInTheDocument();
    expect(within(second!).getByText("Steam 未匹配")).toBeInTheDocument();
    expect(within(first!).getByText("无封面").style.background).toContain("linear-gradient");
  });

  it("stores the user name trimmed but queries it as typed", async () => {
    const bridge = fakeBridge({ platforms: [], steam_names: {} });
    renderPage(<PlatformsPage />, bridge);
    const field = screen.getByPlaceholderText("例如 Varnok");
    await userEvent.type(field, " ab ");
    fireEvent.blur(field);
    expect(localStorage.getItem("zf-gog-username")).toBe("ab");
    await waitFor(() => expect(bridge.callsOf("platforms").at(-1)).toEqual({ gogUsername: " ab " }));
  });

  it("starts from the stored user name and refetches on 重新拉取", async () => {
    localStorage.setItem("zf-gog-username", "varnok");
    const bridge = fakeBridge({ platforms: [], steam_names: {} });
    renderPage(<PlatformsPage />, bridge);
    expect(screen.getByPlaceholderText("例如 Varnok")).toHaveValue("varnok");
    await waitFor(() => expect(bridge.callsOf("platforms")).toEqual([{ gogUsername: "varnok" }]));
    await userEvent.click(screen.getByRole("button", { name: "重新拉取" }));
    await waitFor(() => expect(bridge.callsOf("platforms")).toHaveLength(2));
  });

  it("imports the chosen export files and replaces them on the next choice", async () => {
    const bridge = fakeBridge({ platforms: [], import_platforms: [entry(1)], steam_names: {} });
    const answers: (string[] | string | null)[] = [["a.json", "b.json"], null, "c.json"];
    const dialogOptions: unknown[] = [];
    const shell: ZfBridge = {
      invoke: bridge.invoke,
      openFileDialog: async (options) => {
        dialogOptions.push(options);
        return answers.shift() ?? null;
      },
    };
    window.__ZF_BRIDGE__ = shell;
    renderPage(<PlatformsPage />, bridge);
    const importButton = screen.getByRole("button", { name: "导入平台库" });
    await userEvent.click(importButton);
    await waitFor(() => expect(bridge.callsOf("import_platforms")).toEqual([{ paths: ["a.json", "b.json"], gogUsername: "" }]));
    await userEvent.click(importButton);
    await userEvent.click(importButton);
    await waitFor(() => expect(bridge.callsOf("import_platforms").at(-1)).toEqual({ paths: ["c.json"], gogUsername: "" }));
    expect(bridge.callsOf("import_platforms")).toHaveLength(2);
    expect(dialogOptions[0]).toMatchObject({ multiple: true, filters: [{ name: "平台库导出", extensions: ["json"] }] });
  });

  it("keeps the controls above a failed read", async () => {
    renderPage(<PlatformsPage />, fakeBridge({ platforms: new Rejection({ code: "x", detail: "读不到" }) }));
    expect(await screen.findByText("读不到")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "重试" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "导入平台库" })).toBeEnabled();
    expect(screen.getByPlaceholderText("例如 Varnok")).toBeEnabled();
  });

  it("shows the empty state when nothing matches", async () => {
    renderPage(<PlatformsPage />, fakeBridge({ platforms: [entry(1)], steam_names: {} }));
    await screen.findAllByRole("listitem");
    await userEvent.type(screen.getByRole("searchbox"), "zzz");
    expect(screen.getByText("还没有多平台条目")).toBeInTheDocument();
  });
});
