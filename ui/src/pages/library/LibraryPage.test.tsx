import { fireEvent, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { SteamGame } from "@/core";
import { fakeBridge, Rejection, renderPage } from "../pageHarness";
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

const HINT = "本机没有读到已安装的游戏。确认 Steam 根探测是否正确（概览页）。";

describe("LibraryPage", { timeout: 20_000 }, () => {
  it("counts the shown games, not the library", async () => {
    const library = [game(1), game(2, { appType: "Tool" }), game(3, { installed: false })];
    renderPage(<LibraryPage />, fakeBridge({ library }));
    expect(await screen.findByText("2 款")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("checkbox", { name: "只看已安装" }));
    expect(screen.getByText("1 款")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("checkbox", { name: "只看游戏" }));
    expect(screen.getByText("2 款")).toBeInTheDocument();
    expect(screen.getByRole("checkbox", { name: "只看游戏" })).not.toBeChecked();
  });

  it("shows its hint for an empty library and for a search without matches", async () => {
    const { unmount } = renderPage(<LibraryPage />, fakeBridge({ library: [] }));
    expect(await screen.findByText(HINT)).toBeInTheDocument();
    unmount();
    renderPage(<LibraryPage />, fakeBridge({ library: [game(1)] }));
    fireEvent.change(await screen.findByRole("searchbox", { name: "搜索游戏名或 appid" }), { target: { value: "zzz" } });
    expect(screen.getByText(HINT)).toBeInTheDocument();
    expect(screen.getByText("0 款")).toBeInTheDocument();
  });

  it("switches the sort buttons", async () => {
    renderPage(<LibraryPage />, fakeBridge({ library: [game(1)] }));
    const byName = await screen.findByRole("button", { name: "按名称" });
    expect(screen.getByRole("button", { name: "按时长" })).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(byName);
    expect(byName).toHaveAttribute("aria-pressed", "true");
  });

  it("shows a failed read without its code and retries", async () => {
    let calls = 0;
    renderPage(
      <LibraryPage />,
      fakeBridge({
        library: () => (++calls === 1 ? new Rejection({ code: "steam_root_not_found", detail: "没找到 Steam" }) : [game(1)]),
      }),
    );
    expect(await screen.findByText("没找到 Steam")).toBeInTheDocument();
    expect(screen.queryByText("steam_root_not_found")).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "重试" }));
    expect(await screen.findByText("1 款")).toBeInTheDocument();
  });
});
