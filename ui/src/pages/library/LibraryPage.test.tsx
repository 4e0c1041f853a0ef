import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { SteamGame } from "@/api";
import { currentLocation, fakeCommands, Rejection, renderPage } from "@/test/pageHarness";
import LibraryPage from "./LibraryPage";

function game(appid: number, fields: Partial<SteamGame> = {}): SteamGame {
  return {
    appid,
    name: `Game ${appid}`,
    nameZh: null,
    playtimeMinutes: null,
    lastPlayedAt: null,
    installed: true,
    coverUrl: null,
    steamOwned: true,
    appType: "game",
    installDir: null,
    sizeOnDisk: null,
    ...fields,
  };
}

const HINT = "本机没有读到已安装的游戏。请到概览页看看找到的 Steam 文件夹对不对。";

// jsdom lays nothing out; give boxes the sizes of an 800 px high window so
// that the virtualized wall draws its first rows.
const layoutStubs: [string, number][] = [
  ["clientHeight", 800],
  ["offsetHeight", 305],
];
beforeAll(() => {
  for (const [name, value] of layoutStubs) {
    Object.defineProperty(HTMLElement.prototype, name, { configurable: true, get: () => value });
  }
});
afterAll(() => {
  for (const [name] of layoutStubs) delete (HTMLElement.prototype as unknown as Record<string, unknown>)[name];
});

function poster(name: string): HTMLElement {
  return screen.getByTitle(name).closest("button") as HTMLElement;
}

describe("LibraryPage", { timeout: 20_000 }, () => {
  it("counts the shown games, not the library", async () => {
    const library = [game(1), game(2, { appType: "Tool" }), game(3, { installed: false })];
    renderPage(<LibraryPage />, fakeCommands({ library }));
    expect(await screen.findByText("2 款")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("checkbox", { name: "只看已安装" }));
    expect(screen.getByText("1 款")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("checkbox", { name: "只看游戏" }));
    expect(screen.getByText("2 款")).toBeInTheDocument();
    expect(screen.getByRole("checkbox", { name: "只看游戏" })).not.toBeChecked();
  });

  it("shows the Steam-root hint only for an empty library", async () => {
    const { unmount } = renderPage(<LibraryPage />, fakeCommands({ library: [] }));
    expect(await screen.findByText(HINT)).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "清除筛选" })).not.toBeInTheDocument();
    unmount();
  });

  it("says 没有匹配的游戏 when the filters exclude every game, and clears them back to the default view", async () => {
    renderPage(<LibraryPage />, fakeCommands({ library: [game(1), game(2, { appType: "Tool", installed: false })] }));
    fireEvent.change(await screen.findByRole("searchbox", { name: "搜索游戏名或 appid" }), { target: { value: "zzz" } });
    // The search is committed after the frame that shows the typed text.
    expect(await screen.findByText("没有找到与「zzz」匹配的游戏")).toBeInTheDocument();
    expect(screen.queryByText(HINT)).not.toBeInTheDocument();
    expect(screen.getByText("0 款")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("checkbox", { name: "只看已安装" }));
    await userEvent.click(screen.getByRole("button", { name: "清除筛选" }));
    expect(screen.getByRole("searchbox", { name: "搜索游戏名或 appid" })).toHaveValue("");
    expect(screen.getByRole("checkbox", { name: "只看已安装" })).not.toBeChecked();
    // "只看游戏" is on by default, so clearing leaves the tool out again.
    expect(screen.getByRole("checkbox", { name: "只看游戏" })).toBeChecked();
    expect(screen.getByText("1 款")).toBeInTheDocument();
  });

  it("opens the game dialog at its detail tab on a click or Enter and gives focus back to the poster", async () => {
    renderPage(<LibraryPage />, fakeCommands({ library: [game(1), game(2)] }));
    await screen.findByText("2 款");
    await userEvent.click(poster("Game 2"));
    const dialog = screen.getByRole("dialog", { name: "Game 2 的信息" });
    expect(within(dialog).getByRole("tab", { name: "详情" })).toHaveAttribute("aria-selected", "true");
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    await waitFor(() => expect(poster("Game 2")).toHaveFocus());

    poster("Game 1").focus();
    await userEvent.keyboard("{Enter}");
    expect(screen.getByRole("dialog", { name: "Game 1 的信息" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "关闭" }));
    await waitFor(() => expect(poster("Game 1")).toHaveFocus());
  });

  it("gives focus back to the poster after a dialog opened from the menu", async () => {
    renderPage(<LibraryPage />, fakeCommands({ library: [game(1)] }));
    await screen.findByText("1 款");
    fireEvent.contextMenu(poster("Game 1"), { clientX: 10, clientY: 10 });
    await userEvent.click(screen.getByRole("menuitem", { name: /查看成就/ }));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    await waitFor(() => expect(poster("Game 1")).toHaveFocus());
  });

  it("ignores the menu's keys once the menu is closed", async () => {
    renderPage(<LibraryPage />, fakeCommands({ library: [game(1)] }));
    await screen.findByText("1 款");
    await userEvent.click(screen.getByRole("button", { name: "Game 1 的更多操作" }));
    expect(screen.getByRole("menu")).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
    fireEvent.keyDown(window, { key: "ArrowDown" });
    fireEvent.keyDown(window, { key: "Enter" });
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("keeps search, filters, sort and the open dialog in the address", async () => {
    const library = [game(1, { name: "Alpha" }), game(2, { name: "Beta", installed: false }), game(3, { name: "Alpine", appType: "Tool" })];
    renderPage(<LibraryPage />, fakeCommands({ library }), "/library?q=al&games=0&sort=name");
    const box = await screen.findByRole("searchbox", { name: "搜索游戏名或 appid" });
    expect(box).toHaveValue("al");
    expect(screen.getByRole("checkbox", { name: "只看游戏" })).not.toBeChecked();
    expect(screen.getByRole("button", { name: "按名称" })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByText("2 款")).toBeInTheDocument();

    fireEvent.click(screen.getByRole("checkbox", { name: "只看已安装" }));
    fireEvent.click(screen.getByRole("button", { name: "按时长" }));
    expect(new URLSearchParams(currentLocation.search).get("installed")).toBe("1");
    expect(new URLSearchParams(currentLocation.search).get("sort")).toBeNull();

    await userEvent.click(poster("Alpha"));
    expect(new URLSearchParams(currentLocation.search).get("game")).toBe("1");
    await userEvent.click(screen.getByRole("tab", { name: "成就" }));
    expect(new URLSearchParams(currentLocation.search).get("tab")).toBe("achievements");
  });

  it("opens the dialog the address names, and closing it leaves the rest", async () => {
    renderPage(<LibraryPage />, fakeCommands({ library: [game(1), game(2)] }), "/library?q=Game&game=2&tab=badges");
    const dialog = await screen.findByRole("dialog", { name: "Game 2 的信息" });
    expect(within(dialog).getByRole("tab", { name: "卡牌与徽章" })).toHaveAttribute("aria-selected", "true");
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(currentLocation.search).toBe("?q=Game");
  });

  it("does not filter while an input method composes", async () => {
    renderPage(<LibraryPage />, fakeCommands({ library: [game(1), game(2)] }));
    const box = await screen.findByRole("searchbox", { name: "搜索游戏名或 appid" });
    fireEvent.compositionStart(box);
    fireEvent.change(box, { target: { value: "zzz" } });
    expect(box).toHaveValue("zzz");
    expect(screen.getByText("2 款")).toBeInTheDocument();
    fireEvent.compositionEnd(box);
    expect(await screen.findByText("0 款")).toBeInTheDocument();
    expect(new URLSearchParams(currentLocation.search).get("q")).toBe("zzz");
  });

  it("switches the sort buttons", async () => {
    renderPage(<LibraryPage />, fakeCommands({ library: [game(1)] }));
    const byName = await screen.findByRole("button", { name: "按名称" });
    expect(screen.getByRole("button", { name: "按时长" })).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(byName);
    expect(byName).toHaveAttribute("aria-pressed", "true");
  });

  it("shows a failed read without its code and retries", async () => {
    let calls = 0;
    renderPage(
      <LibraryPage />,
      fakeCommands({
        library: () => (++calls === 1 ? new Rejection({ code: "timeout", detail: "请求超时" }) : [game(1)]),
      }),
    );
    expect(await screen.findByText("请求超时")).toBeInTheDocument();
    expect(screen.queryByText("timeout")).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "重试" }));
    expect(await screen.findByText("1 款")).toBeInTheDocument();
  });

  it("tells where to point Zenfold when there is no Steam root, without a retry that cannot help", async () => {
    renderPage(<LibraryPage />, fakeCommands({ library: new Rejection({ code: "steam_root_not_found", detail: "没找到 Steam" }) }));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("没找到 Steam");
    expect(alert).toHaveTextContent("选择 Steam 的安装文件夹");
    expect(alert).toHaveTextContent("C:\\Program Files (x86)\\Steam");
    expect(within(alert).queryByRole("button", { name: "重试" })).not.toBeInTheDocument();
  });
});
