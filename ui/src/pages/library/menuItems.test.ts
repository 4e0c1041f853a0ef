import { describe, expect, it } from "vitest";
import { copyableName, menuHeading, menuItems, nextEnabled } from "./menuItems";

describe("menuItems", () => {
  it("lists the items in order with their hints", () => {
    const items = menuItems({ appid: 440, name: "Team", nameZh: null, installed: true });
    expect(items.map((item) => item.id)).toEqual([
      "play",
      "detail",
      "achievements",
      "badges",
      "store",
      "folder",
      "favourite",
      "hide",
      "copyAppid",
      "copyName",
    ]);
    expect(items[1].hint).toBe("#440");
    expect(items[8].hint).toBe("440");
    expect(items.filter((item) => item.separatorAbove).map((item) => item.id)).toEqual(["detail", "store", "favourite", "copyAppid"]);
  });

  it("leaves achievements, cards, the store page and the folder out for a non-Steam game, its rule kept", () => {
    const items = menuItems({ appid: 3_000_000_001, name: "My Emulator", nameZh: null, installed: true, appType: "shortcut" });
    expect(items.map((item) => item.id)).toEqual(["play", "detail", "favourite", "hide", "copyAppid", "copyName"]);
    expect(items.filter((item) => item.separatorAbove).map((item) => item.id)).toEqual(["detail", "favourite", "copyAppid"]);
  });

  it("offers 安装 and no folder for a game that is not installed, and names the marks", () => {
    const items = menuItems({ appid: 440, name: "Team", nameZh: null, installed: null }, false, { favourite: true, hidden: true });
    expect(items[0]).toMatchObject({ id: "install", label: "安装" });
    expect(items.find((item) => item.id === "folder")?.disabled).toBe(true);
    expect(items.find((item) => item.id === "favourite")?.label).toBe("取消收藏");
    expect(items.find((item) => item.id === "hide")?.label).toBe("取消隐藏");
    expect(menuItems({ appid: 1, name: "A", nameZh: null, installed: true, installState: "downloading" })[0].id).toBe("install");
  });

  it.each([
    [{ name: null, nameZh: null }, true, ""],
    [{ name: "", nameZh: null }, true, ""],
    [{ name: null, nameZh: "传送门" }, false, "传送门"],
    [{ name: "Portal", nameZh: "传送门" }, false, "Portal"],
  ])("copying the name of %o is disabled: %s", (names, disabled, copied) => {
    const game = { appid: 1, ...names };
    expect(menuItems(game).find((item) => item.id === "copyName")?.disabled).toBe(disabled);
    expect(copyableName(game)).toBe(copied);
  });

  it("copies the name the poster shows", () => {
    const game = { appid: 1, name: "Portal", nameZh: "传送门" };
    expect(copyableName(game, true)).toBe("传送门");
    expect(menuHeading(game, true)).toBe("传送门");
  });

  it("heads the menu with the name, else the Chinese name, else the appid", () => {
    expect(menuHeading({ appid: 1, name: "A", nameZh: "B" })).toBe("A");
    expect(menuHeading({ appid: 1, name: null, nameZh: "B" })).toBe("B");
    expect(menuHeading({ appid: 1, name: null, nameZh: null })).toBe("#1");
  });
});

describe("nextEnabled", () => {
  const items = [false, false, false, false, false, true].map((disabled) => ({ disabled }));

  it("skips a disabled last item and wraps to the first going down", () => {
    expect(nextEnabled(items, 4, 1)).toBe(0);
  });

  it("wraps from the first item to the last enabled one going up", () => {
    expect(nextEnabled(items, 0, -1)).toBe(4);
  });

  it("stays when no other item is enabled", () => {
    const lonely = [true, false, true].map((disabled) => ({ disabled }));
    expect(nextEnabled(lonely, 1, 1)).toBe(1);
    expect(nextEnabled(lonely, 1, -1)).toBe(1);
  });
});
