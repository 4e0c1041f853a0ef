import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createCommandClient, type SteamCollection } from "@/api";
import { currentLocation, fakeCommands, Rejection, renderPage } from "@/test/pageHarness";
import LibraryPage from "./LibraryPage";
import { loadMarks, resetMarksForTesting, useMarksStore } from "@/features/gameActions";
import { stubWindowLayout } from "@/test/wallLayout";
import { steamGame } from "@/test/steamGame";

const game = steamGame;

function collection(id: string, name: string, appids: number[], dynamic = false): SteamCollection {
  return { id, name, native: true, dynamic, appids, removed: 0, updatedAt: 0, filterSpec: null };
}

stubWindowLayout();
afterEach(() => {
  resetMarksForTesting();
  localStorage.clear();
  vi.restoreAllMocks();
});

function openMenuOf(name: string) {
  fireEvent.contextMenu(screen.getByTitle(name).closest("button") as HTMLElement, { clientX: 50, clientY: 50 });
  return screen.getByRole("menu");
}

describe("Playing and organising the wall", { timeout: 20_000 }, () => {
  it("starts an installed game and installs another through launch_game, with a notice", async () => {
    const commands = fakeCommands({
      library: [game(1), game(2, { installed: null })],
      launch_game: (args: Record<string, unknown>) =>
        args.action === "install" ? new Rejection({ code: "launcher_missing", detail: "未安装 Steam 客户端" }) : { handler: "steam" },
    });
    renderPage(<LibraryPage />, commands, "/library");
    await screen.findByText("2 款");
    fireEvent.click(within(openMenuOf("Game 1")).getByRole("menuitem", { name: /开始游戏/ }));
    expect(await screen.findByText("已交给 Steam 启动", undefined, { timeout: 5000 })).toBeInTheDocument();
    fireEvent.click(within(openMenuOf("Game 2")).getByRole("menuitem", { name: /^安装/ }));
    expect(await screen.findByText("未安装 Steam 客户端", undefined, { timeout: 5000 })).toBeInTheDocument();
    expect(commands.callsOf("launch_game")).toEqual([
      { appid: 1, action: "play" },
      { appid: 2, action: "install" },
    ]);
  });

  it("offers 开始游戏 and the folder in the game dialog", async () => {
    const commands = fakeCommands({ library: [game(1)], launch_game: { handler: "files" } });
    renderPage(<LibraryPage />, commands, "/library?game=1");
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByRole("button", { name: /开始游戏/ })).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: /打开安装目录/ }));
    expect(await screen.findByText("已打开安装目录", undefined, { timeout: 5000 })).toBeInTheDocument();
    expect(commands.callsOf("launch_game")).toEqual([{ appid: 1, action: "folder" }]);
  });

  it("hides a game from the wall, the count and the random pick unless 显示隐藏, and keeps the marks", async () => {
    const commands = fakeCommands({
      library: [game(1), game(2)],
      settings: { steamRoot: null, favourites: [], hidden: [], theme: null },
      update_settings: (changes: Record<string, unknown>) => changes,
    });
    await loadMarks(createCommandClient({ invoke: commands.invoke }));
    renderPage(<LibraryPage />, commands, "/library");
    await screen.findByText("2 款");
    fireEvent.click(within(openMenuOf("Game 2")).getByRole("menuitem", { name: "隐藏" }));
    expect(await screen.findByText("1 款", undefined, { timeout: 5000 })).toBeInTheDocument();
    expect(screen.queryByTitle("Game 2")).toBeNull();
    // Kept in the settings file, which every window and tab shares.
    expect(commands.callsOf("update_settings")).toEqual([{ hidden: ["steam:2"] }]);

    // The random pick sees only what is shown.
    vi.spyOn(Math, "random").mockReturnValue(0.99);
    fireEvent.click(screen.getByRole("button", { name: /随机一款/ }));
    expect(await screen.findByRole("dialog", { name: "Game 1 的信息" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "关闭" }));

    fireEvent.click(screen.getByRole("checkbox", { name: "显示隐藏" }));
    expect(await screen.findByText("2 款", undefined, { timeout: 5000 })).toBeInTheDocument();
    expect(currentLocation.search).toContain("hidden=1");
  });

  it("never picks a hidden game at random, not even while 显示隐藏 shows it", async () => {
    useMarksStore.setState({ favourites: [], hidden: [1] });
    renderPage(<LibraryPage />, fakeCommands({ library: [game(1), game(2)] }), "/library?hidden=1");
    await screen.findByText("2 款");
    for (const draw of [0, 0.49, 0.99]) {
      vi.spyOn(Math, "random").mockReturnValue(draw);
      fireEvent.click(screen.getByRole("button", { name: /随机一款/ }));
      expect(await screen.findByRole("dialog", { name: "Game 2 的信息" })).toBeInTheDocument();
      fireEvent.click(screen.getByRole("button", { name: "关闭" }));
      await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    }
    // Only hidden games shown: nothing to pick.
    fireEvent.click(within(openMenuOf("Game 2")).getByRole("menuitem", { name: "隐藏" }));
    await waitFor(() => expect(screen.getByRole("button", { name: /随机一款/ })).toBeDisabled());
  });

  it("filters to favourites with 只看收藏", async () => {
    renderPage(<LibraryPage />, fakeCommands({ library: [game(1), game(2), game(3)] }), "/library");
    await screen.findByText("3 款");
    fireEvent.click(within(openMenuOf("Game 3")).getByRole("menuitem", { name: "收藏" }));
    fireEvent.click(screen.getByRole("checkbox", { name: "只看收藏" }));
    expect(await screen.findByText("1 款", undefined, { timeout: 5000 })).toBeInTheDocument();
    expect(screen.getByTitle("Game 3")).toBeInTheDocument();
    expect(within(openMenuOf("Game 3")).getByRole("menuitem", { name: "取消收藏" })).toBeInTheDocument();
  });

  it("limits the wall to a collection named in the address, with its name and count", async () => {
    const commands = fakeCommands({
      library: [game(1), game(2), game(3)],
      collections: [collection("uc-1", "Roguelikes", [1, 3]), collection("uc-2", "Smart", [2], true)],
    });
    renderPage(<LibraryPage />, commands, "/library?collection=uc-1");
    const chip = await screen.findByTestId("collection-view");
    await waitFor(() => expect(chip).toHaveTextContent("分类夹：Roguelikes · 2 款"));
    expect(screen.getByText("2 款")).toBeInTheDocument();
    expect(screen.queryByTitle("Game 2")).toBeNull();
    fireEvent.click(within(chip).getByRole("button", { name: "退出分类夹视图" }));
    expect(await screen.findByText("3 款", undefined, { timeout: 5000 })).toBeInTheDocument();
    expect(currentLocation.search).not.toContain("collection");
  });

  it("says a dynamic collection is computed by Steam", async () => {
    const commands = fakeCommands({ library: [game(1), game(2)], collections: [collection("uc-2", "Smart", [2], true)] });
    renderPage(<LibraryPage />, commands, "/library?collection=uc-2");
    expect(await screen.findByText(/成员由 Steam 计算/)).toBeInTheDocument();
    await waitFor(() => expect(screen.getByTestId("collection-view")).toHaveTextContent("Smart · 1 款"));
  });
});
