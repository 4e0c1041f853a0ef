import { fireEvent, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import type { LibrarySources } from "@/api";
import { steamGame as game } from "@/test/steamGame";
import { currentLocation, fakeCommands, Rejection, renderPage } from "@/test/pageHarness";
import LibraryPage from "./LibraryPage";
import { stubWindowLayout } from "@/test/wallLayout";

stubWindowLayout();

const zh = { interface: true, subtitles: false, audio: false };
const LIBRARY = [
  game(1, { name: "Hades", genres: ["动作", "独立"], chineseSupport: zh, releaseDate: "2020-09-17", reviewPercent: 98 }),
  game(2, { name: "Klei Game", genres: ["策略"], chineseSupport: zh, installed: false, releaseDate: "2013-04-23", reviewPercent: 96 }),
  game(3, { name: "No Chinese", genres: ["动作"], chineseSupport: { interface: false, subtitles: false, audio: false }, installed: false }),
  game(4, { name: "Shortcut", appType: "shortcut", steamOwned: null }),
];

const sources = (fields: Partial<LibrarySources>): LibrarySources => ({
  account: "76561197960287930",
  licences: "read",
  ownedGames: 3,
  packagesMissing: 0,
  appsUnknown: 0,
  ...fields,
});

const count = () => screen.getByTestId("wall-count").textContent;

describe("the owned library on the wall", { timeout: 20_000 }, () => {
  it.each<[string, unknown, RegExp]>([
    ["read", sources({ appsUnknown: 2 }), /^账号拥有的全部游戏：.*共 3 款；2 个应用本机 Steam 没有缓存信息，未列出。$/],
    ["missing", sources({ licences: "missing", account: null }), /^本机安装或玩过的游戏：本机 Steam 没有保存这个账号的许可列表/],
    ["unreadable", sources({ licences: "unreadable" }), /^本机安装或玩过的游戏：本机 Steam 保存的许可列表读不出/],
    ["not answered", new Rejection({ code: "unknown_command", detail: "" }), /^本机安装或玩过的游戏：不是账号拥有的全部游戏。$/],
  ])("says which library it shows when the licences are %s", async (_, answer, text) => {
    renderPage(<LibraryPage />, fakeCommands({ library: LIBRARY, library_sources: answer }), "/library");
    await screen.findByText("4 款");
    await expect.poll(() => screen.getByTestId("library-source").textContent).toMatch(text);
  });

  it("filters to 支持简体中文 plus a genre, keeps both in the address and clears them", async () => {
    renderPage(<LibraryPage />, fakeCommands({ library: LIBRARY, library_sources: sources({}) }), "/library");
    await screen.findByText("4 款");
    const row = screen.getByRole("group", { name: "按游戏信息筛选" });
    await userEvent.click(within(row).getByRole("checkbox", { name: "支持简体中文" }));
    expect(count()).toBe("2 款");
    const genre = within(row).getByRole("combobox", { name: "类型" });
    expect(within(genre).getAllByRole("option").map((option) => option.textContent)).toEqual(["全部", "动作（2）", "策略（1）", "独立（1）"]);
    await userEvent.selectOptions(genre, "动作");
    expect(count()).toBe("1 款");
    expect(screen.getByTitle("Hades")).toBeInTheDocument();
    expect(new URLSearchParams(currentLocation.search).get("zh")).toBe("1");
    expect(new URLSearchParams(currentLocation.search).get("genre")).toBe("动作");
    await userEvent.selectOptions(within(row).getByRole("combobox", { name: "Steam Deck" }), "verified");
    expect(screen.getByText("没有匹配的游戏")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "清除筛选" }));
    expect(count()).toBe("4 款");
    expect(currentLocation.search).toBe("");
  });

  it("reads the filters and the sort from the address", async () => {
    renderPage(<LibraryPage />, fakeCommands({ library: LIBRARY, library_sources: sources({}) }), "/library?review=95&sort=released&uninstalled=1");
    await screen.findByText("1 款");
    expect(screen.getByTitle("Klei Game")).toBeInTheDocument();
    expect(screen.getByRole("combobox", { name: "好评率" })).toHaveValue("95");
    expect(screen.getByRole("button", { name: "按发行日期" })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByRole("checkbox", { name: "只看未安装" })).toBeChecked();
  });

  it("keeps 只看已安装 and 只看未安装 apart, and counts a shortcut as a game", async () => {
    renderPage(<LibraryPage />, fakeCommands({ library: LIBRARY, library_sources: sources({}) }), "/library");
    await screen.findByText("4 款");
    fireEvent.click(screen.getByRole("checkbox", { name: "只看未安装" }));
    expect(count()).toBe("2 款");
    fireEvent.click(screen.getByRole("checkbox", { name: "只看已安装" }));
    expect(screen.getByRole("checkbox", { name: "只看未安装" })).not.toBeChecked();
    expect(count()).toBe("2 款");
    expect(screen.getByTitle("Shortcut")).toBeInTheDocument();
    expect(screen.getByTitle("Hades")).toBeInTheDocument();
  });

  it("filters by a maker as it is typed", async () => {
    const library = [game(1, { developers: ["Supergiant Games"] }), game(2, { publishers: ["Devolver"] })];
    renderPage(<LibraryPage />, fakeCommands({ library, library_sources: sources({}) }), "/library");
    await screen.findByText("2 款");
    await userEvent.type(screen.getByRole("searchbox", { name: "开发商或发行商" }), "devol");
    expect(count()).toBe("1 款");
    expect(new URLSearchParams(currentLocation.search).get("maker")).toBe("devol");
  });
});
