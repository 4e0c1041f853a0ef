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
    expect(within(card("程序版本")).getByText("0.3.1")).toBeInTheDocument();
    expect(await screen.findByText("C:/Steam")).toBeInTheDocument();
    expect(screen.getByText("steam.exe")).toBeInTheDocument();
    expect(screen.queryByText(/得分/)).toBeNull();
    // The same request the Platforms page makes with nothing stored.
    expect(commands.callsOf("platforms")).toEqual([{ gogUsername: "", withNotes: true }]);
  });

  it("replaces the page with the failure, its code and the help text", async () => {
    renderPage(<OverviewPage />, fakeCommands(answers({ core_info: new Rejection({ code: "steam_root_not_found", detail: "没有 Steam" }) })));
    const alert = await screen.findByRole("alert");
    expect(within(alert).getByText("出错了")).toBeInTheDocument();
    expect(within(alert).getByText("steam_root_not_found")).toBeInTheDocument();
    const keepBreaks = { normalizer: getDefaultNormalizer({ trim: false, collapseWhitespace: false }) };
    expect(within(alert).getByText(/^没有 Steam\n\n未找到 Steam。/, keepBreaks)).toBeInTheDocument();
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

  it("shows no markers as 无", async () => {
    renderPage(<OverviewPage />, fakeCommands(answers({ steam_root: { ...root, markers: { score: 0, markers: [] } } })));
    expect(await screen.findByText("无")).toBeInTheDocument();
    expect(screen.getByText("找到的 Steam 文件")).toBeInTheDocument();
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

  it("says once that Steam was not found and offers the folder choice and the demo", async () => {
    const missing = new Rejection({ code: "steam_root_not_found", detail: "找不到" });
    const commands = fakeCommands(
      answers({
        steam_root: missing,
        library: missing,
        collections: missing,
        update_settings: (changes: Record<string, unknown>) =>
          changes.steamRoot === "/not/steam"
            ? new Rejection({ code: "invalid_steam_root", detail: "这个文件夹不像 Steam 的文件夹" })
            : { steamRoot: changes.steamRoot, favourites: [], hidden: [], theme: null },
        open_demo: { ...root, source: "demo" },
      }),
    );
    renderPage(<OverviewPage />, commands);
    const panel = await screen.findByRole("region", { name: "未找到 Steam" });
    expect(screen.getAllByText("未找到 Steam")).toHaveLength(1);
    expect(screen.queryByText("读取失败")).not.toBeInTheDocument();
    expect(within(card("本机游戏")).getByText("—")).toBeInTheDocument();
    expect(within(panel).queryByRole("button", { name: "重试" })).not.toBeInTheDocument();

    // No dialog in this host: the path field, a refused folder's reason, then a good one.
    await userEvent.click(within(panel).getByRole("button", { name: "选择 Steam 文件夹" }));
    const field = await within(panel).findByRole("textbox");
    await userEvent.type(field, "/not/steam");
    await userEvent.click(within(panel).getByRole("button", { name: "使用这个文件夹" }));
    expect(await within(panel).findByRole("alert")).toHaveTextContent("这个文件夹不像 Steam 的文件夹");
    await userEvent.clear(field);
    await userEvent.type(field, "/home/me/Steam");
    await userEvent.click(within(panel).getByRole("button", { name: "使用这个文件夹" }));
    expect(commands.callsOf("update_settings")).toEqual([{ steamRoot: "/not/steam" }, { steamRoot: "/home/me/Steam" }]);

    await userEvent.click(within(panel).getByRole("button", { name: "打开演示库" }));
    expect(commands.callsOf("open_demo")).toHaveLength(1);
  });

  it("retries a Steam root read that may succeed later", async () => {
    renderPage(<OverviewPage />, fakeCommands(answers({ steam_root: new Rejection({ code: "timeout", detail: "超时了" }) })));
    const panel = screen.getByText("Steam 文件夹").parentElement as HTMLElement;
    expect(await within(panel).findByText("超时了")).toBeInTheDocument();
    expect(within(panel).getByRole("button", { name: "重试" })).toBeInTheDocument();
  });
});
