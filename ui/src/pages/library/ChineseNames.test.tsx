import { fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { SteamGame } from "@/api";
import { GameDialog } from "@/features/gameDialog";
import { useUiStore } from "@/app";
import { fakeCommands, renderPage } from "@/test/pageHarness";
import { steamGame } from "@/test/steamGame";
import { GameMenu } from "./GameMenu";
import LibraryPage from "./LibraryPage";
import { PosterCard } from "./PosterCard";

const game = (appid: number, name: string | null, nameZh: string | null): SteamGame => steamGame(appid, { name, nameZh });

const ELDEN = game(1245620, "ELDEN RING", "艾尔登法环");
const LIBRARY = [
  ELDEN,
  game(814380, "Sekiro: Shadows Die Twice", "只狼：影逝二度"),
  game(570, "Dota 2", null),
  game(4, "Bank Heist", "银行大劫案"),
];

const noop = () => {};

async function showLibrary() {
  renderPage(<LibraryPage />, fakeCommands({ library: LIBRARY }));
  expect(await screen.findByText("4 款")).toBeInTheDocument();
}

function search(text: string) {
  fireEvent.change(screen.getByRole("searchbox", { name: "搜索游戏名或 appid" }), { target: { value: text } });
}

afterEach(() => {
  useUiStore.setState({ chineseNames: true });
});

describe("the 中文名 setting", { timeout: 20_000 }, () => {
  it("is on at first", async () => {
    await showLibrary();
    expect(screen.getByRole("checkbox", { name: "中文名" })).toBeChecked();
  });

  it("is remembered with the page's settings", async () => {
    await showLibrary();
    fireEvent.click(screen.getByRole("checkbox", { name: "中文名" }));
    expect(useUiStore.getState().chineseNames).toBe(false);
    expect(JSON.parse(localStorage.getItem("zf-ui") ?? "{}").state.chineseNames).toBe(false);
  });

  it.each([
    ["艾尔登", 1],
    ["aierdeng", 1],
    ["aedfh", 1],
    ["zhilang", 1],
    ["yinhang", 1],
    ["yinxing", 1],
    ["ring", 1],
    ["570", 1],
    ["zzz", 0],
  ])("searches %s in the Chinese names and their pinyin, with the setting off", async (text, count) => {
    useUiStore.setState({ chineseNames: false });
    await showLibrary();
    search(text);
    expect(await screen.findByText(`${count} 款`)).toBeInTheDocument();
  });

  it("names the card by its Chinese name, else its name", () => {
    useUiStore.setState({ chineseNames: true });
    renderPage(
      <div>
        <PosterCard game={ELDEN} onMenu={noop} />
        <PosterCard game={LIBRARY[2]} onMenu={noop} />
      </div>,
      fakeCommands({}),
    );
    expect(screen.getByTitle("艾尔登法环")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "艾尔登法环 的更多操作" })).toBeInTheDocument();
    expect(screen.getByTitle("Dota 2")).toBeInTheDocument();
  });

  it("leaves the card's name alone when off", () => {
    useUiStore.setState({ chineseNames: false });
    renderPage(<PosterCard game={ELDEN} onMenu={noop} />, fakeCommands({}));
    expect(screen.getByTitle("ELDEN RING")).toBeInTheDocument();
    expect(screen.queryByTitle("艾尔登法环")).not.toBeInTheDocument();
  });

  it("heads the menu with the Chinese name", () => {
    useUiStore.setState({ chineseNames: true });
    render(<GameMenu game={ELDEN} x={10} y={10} onClose={noop} onAction={noop} />);
    const menu = screen.getByRole("menu", { name: "艾尔登法环 的操作菜单" });
    expect(within(menu).getByText("艾尔登法环")).toBeInTheDocument();
  });

  it("titles the dialog with the Chinese name", () => {
    useUiStore.setState({ chineseNames: true });
    renderPage(<GameDialog game={ELDEN} tab="detail" onClose={noop} />, fakeCommands({}));
    const dialog = screen.getByRole("dialog", { name: "艾尔登法环 的信息" });
    expect(within(dialog).getByText("艾尔登法环")).toBeInTheDocument();
  });
});
