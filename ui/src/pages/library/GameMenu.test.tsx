import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { SteamGame } from "@/api";
import { GameMenu } from "./GameMenu";

function game(fields: Partial<SteamGame> = {}): SteamGame {
  return {
    appid: 620,
    name: "Portal 2",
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

function open(target: SteamGame = game()) {
  const onClose = vi.fn();
  const onAction = vi.fn();
  render(
    <div>
      <p>outside</p>
      <GameMenu game={target} x={100} y={100} onClose={onClose} onAction={onAction} />
    </div>,
  );
  return { onClose, onAction };
}

function highlighted() {
  return screen.getAllByRole("menuitem").find((item) => item.dataset.highlighted === "true")?.textContent;
}

describe("GameMenu", { timeout: 20_000 }, () => {
  it("is a labelled menu with its items", () => {
    open();
    const menu = screen.getByRole("menu", { name: "Portal 2 的操作菜单" });
    expect(menu).toBeInTheDocument();
    expect(screen.getAllByRole("menuitem").map((item) => item.textContent)).toEqual([
      "开始游戏交给 Steam",
      "游戏详情#620",
      "查看成就本机缓存 · 离线",
      "卡牌与徽章公开信息",
      "打开 Steam 商店页",
      "打开安装目录",
      "收藏",
      "隐藏",
      "复制 appid620",
      "复制游戏名",
    ]);
  });

  it("walks the enabled items with the arrows, skipping a disabled name copy", () => {
    const { onAction, onClose } = open(game({ name: null, nameZh: null }));
    expect(screen.getByRole("menu", { name: "#620 的操作菜单" })).toBeInTheDocument();
    expect(screen.getByRole("menuitem", { name: "复制游戏名" })).toBeDisabled();
    expect(highlighted()).toBe("开始游戏交给 Steam");
    fireEvent.keyDown(screen.getByRole("menu"), { key: "ArrowUp" });
    expect(highlighted()).toBe("复制 appid620");
    fireEvent.keyDown(screen.getByRole("menu"), { key: "ArrowDown" });
    expect(highlighted()).toBe("开始游戏交给 Steam");
    fireEvent.keyDown(screen.getByRole("menu"), { key: "ArrowDown" });
    expect(highlighted()).toBe("游戏详情#620");
    fireEvent.keyDown(screen.getByRole("menu"), { key: "ArrowDown" });
    fireEvent.keyDown(screen.getByRole("menu"), { key: "Enter" });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onAction).toHaveBeenCalledWith("achievements", expect.objectContaining({ appid: 620 }));
  });

  it("runs a clicked item and ignores a click on a disabled one", () => {
    const { onAction } = open(game({ name: "" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "复制游戏名" }));
    expect(onAction).not.toHaveBeenCalled();
    fireEvent.mouseEnter(screen.getByRole("menuitem", { name: /打开 Steam 商店页/ }));
    expect(highlighted()).toBe("打开 Steam 商店页");
    fireEvent.click(screen.getByRole("menuitem", { name: /打开 Steam 商店页/ }));
    expect(onAction).toHaveBeenCalledWith("store", expect.objectContaining({ appid: 620 }));
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(screen.getByRole("menu"), { key: "Escape" })],
    ["a press outside", () => fireEvent.mouseDown(screen.getByText("outside"))],
    ["the wheel", () => fireEvent.wheel(window)],
    ["a resize", () => fireEvent(window, new Event("resize"))],
  ])("closes on %s", (_label, act) => {
    const { onClose, onAction } = open();
    act();
    expect(onClose).toHaveBeenCalled();
    expect(onAction).not.toHaveBeenCalled();
  });

  it("closes when the focus leaves it, and keys outside it do nothing", () => {
    const { onClose, onAction } = open();
    fireEvent.keyDown(screen.getByText("outside"), { key: "Enter" });
    expect(onAction).not.toHaveBeenCalled();
    fireEvent.blur(screen.getByRole("menu"), { relatedTarget: screen.getByText("outside") });
    expect(onClose).toHaveBeenCalled();
    expect(onAction).not.toHaveBeenCalled();
  });

  it("stays open for a press inside and suppresses the context menu on itself", () => {
    const { onClose } = open();
    fireEvent.mouseDown(screen.getByRole("menuitem", { name: /游戏详情/ }));
    expect(onClose).not.toHaveBeenCalled();
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    screen.getByRole("menu").dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });
});
