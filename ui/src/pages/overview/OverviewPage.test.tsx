import { getDefaultNormalizer, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { fakeCommands, Rejection, renderPage, type Answer } from "@/test/pageHarness";
import OverviewPage from "./OverviewPage";

const root = { path: "C:/Steam", source: "platform", markers: { score: 7, markers: ["steam.exe", "steamapps"] } };

function answers(overrides: Record<string, Answer> = {}): Record<string, Answer> {
  return {
    core_info: { version: "0.3.1", stage: "native" },
    steam_root: root,
    library: [{ appid: 1 }, { appid: 2 }, { appid: 3 }],
    collections: [{ id: "a" }],
    platforms: [{ mediaKey: "x" }, { mediaKey: "y" }],
    ...overrides,
  };
}

function card(title: string) {
  return screen.getByText(title).parentElement as HTMLElement;
}

describe("OverviewPage", { timeout: 20_000 }, () => {
  it("shows the four counts and the chosen Steam root", async () => {
    const commands = fakeCommands(answers());
    renderPage(<OverviewPage />, commands);
    expect(await within(card("本机游戏")).findByText("3")).toBeInTheDocument();
    expect(within(card("分类夹")).getByText("1")).toBeInTheDocument();
    expect(await within(card("多平台条目")).findByText("2")).toBeInTheDocument();
    expect(within(card("core 版本")).getByText("0.3.1")).toBeInTheDocument();
    expect(await screen.findByText("C:/Steam")).toBeInTheDocument();
    expect(screen.getByText("steam.exe")).toBeInTheDocument();
    expect(screen.getByText("（得分 7）")).toBeInTheDocument();
    // The same request the Platforms page makes with nothing stored.
    expect(commands.callsOf("platforms")).toEqual([{ gogUsername: "", withNotes: true }]);
  });

  it("counts the account's games when its licences were read", async () => {
    const sources = { account: "76561197960287930", licences: "read", ownedGames: 3, packagesMissing: 0, appsUnknown: 0 };
    renderPage(<OverviewPage />, fakeCommands(answers({ library_sources: sources })));
    await screen.findByText("账号的游戏");
    expect(await within(card("账号的游戏")).findByText("3")).toBeInTheDocument();
  });

  it("replaces the page with the failure, its code and the help text", async () => {
    renderPage(<OverviewPage />, fakeCommands(answers({ core_info: new Rejection({ code: "steam_root_not_found", detail: "没有 Steam" }) })));
    const alert = await screen.findByRole("alert");
    expect(within(alert).getByText("出错了")).toBeInTheDocument();
    expect(within(alert).getByText("steam_root_not_found")).toBeInTheDocument();
    const keepBreaks = { normalizer: getDefaultNormalizer({ trim: false, collapseWhitespace: false }) };
    expect(within(alert).getByText(/^没有 Steam\n\n未找到 Steam 根目录。/, keepBreaks)).toBeInTheDocument();
    expect(screen.queryByText("概览")).not.toBeInTheDocument();
  });

  it("retries the core information from the failure page", async () => {
    let calls = 0;
    const commands = fakeCommands(
      answers({ core_info: () => (++calls === 1 ? new Rejection("host down") : { version: "0.3.1", stage: "native" }) }),
    );
    renderPage(<OverviewPage />, commands);
    await userEvent.click(await screen.findByRole("button", { name: "重试" }));
    expect(await screen.findByText("0.3.1")).toBeInTheDocument();
  });

  it("shows no markers as 无 with the score 0", async () => {
    renderPage(<OverviewPage />, fakeCommands(answers({ steam_root: { ...root, markers: { score: 0, markers: [] } } })));
    expect(await screen.findByText("无")).toBeInTheDocument();
    expect(screen.getByText("（得分 0）")).toBeInTheDocument();
  });

  it("keeps a failed collections read on its own card", async () => {
    renderPage(<OverviewPage />, fakeCommands(answers({ collections: new Rejection({ code: "x", detail: "坏文件" }) })));
    expect(await within(card("分类夹")).findByText("读取失败")).toBeInTheDocument();
    expect(within(card("本机游戏")).getByText("3")).toBeInTheDocument();
  });

  it.each([
    ["not_implemented", "未接入"],
    ["network_error", "读取失败"],
  ])("shows a platform failure %s as %s", async (code, text) => {
    renderPage(<OverviewPage />, fakeCommands(answers({ platforms: new Rejection({ code, detail: "no" }) })));
    expect(await within(card("多平台条目")).findByText(text)).toBeInTheDocument();
  });

  it("shows the Steam root failure inside its panel with where to point Zenfold", async () => {
    renderPage(<OverviewPage />, fakeCommands(answers({ steam_root: new Rejection({ code: "steam_root_not_found", detail: "找不到" }) })));
    const panel = screen.getByText("Steam 根探测").parentElement as HTMLElement;
    expect(await within(panel).findByText(/^找不到/)).toHaveTextContent("STEAM_ROOT");
    expect(within(panel).queryByRole("button", { name: "重试" })).not.toBeInTheDocument();
    expect(within(panel).queryByText("steam_root_not_found")).not.toBeInTheDocument();
  });

  it("retries a Steam root read that may succeed later", async () => {
    renderPage(<OverviewPage />, fakeCommands(answers({ steam_root: new Rejection({ code: "timeout", detail: "超时了" }) })));
    const panel = screen.getByText("Steam 根探测").parentElement as HTMLElement;
    expect(await within(panel).findByText("超时了")).toBeInTheDocument();
    expect(within(panel).getByRole("button", { name: "重试" })).toBeInTheDocument();
  });
});
