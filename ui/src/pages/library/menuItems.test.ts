import { describe, expect, it } from "vitest";
import { copyableName, menuHeading, menuItems, nextEnabled } from "./menuItems";

describe("menuItems", () => {
  it("lists the six items in order with their hints", () => {
    const items = menuItems({ appid: 440, name: "Team", nameZh: null });
    expect(items.map((item) => item.id)).toEqual(["detail", "achievements", "badges", "store", "copyAppid", "copyName"]);
    expect(items[0].hint).toBe("#440");
    expect(items[4].hint).toBe("440");
    expect(items.filter((item) => item.separatorAbove).map((item) => item.id)).toEqual(["store", "copyAppid"]);
  });

  it.each([
    [{ name: null, nameZh: null }, true, ""],
    [{ name: "", nameZh: null }, true, ""],
    [{ name: null, nameZh: "传送门" }, false, "传送门"],
    [{ name: "Portal", nameZh: "传送门" }, false, "Portal"],
  ])("copying the name of %o is disabled: %s", (names, disabled, copied) => {
    const game = { appid: 1, ...names };
    expect(menuItems(game)[5].disabled).toBe(disabled);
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
