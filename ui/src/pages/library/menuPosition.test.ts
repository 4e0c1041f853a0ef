import { describe, expect, it } from "vitest";
import { menuPosition } from "./menuPosition";

describe("menuPosition", () => {
  it("keeps a menu that fits at the point", () => {
    expect(menuPosition(100, 100, 212, 300, 1280, 800)).toEqual({ left: 100, top: 100 });
  });

  it("opens to the left of a point 20px from the right edge", () => {
    expect(menuPosition(1260, 100, 212, 300, 1280, 800)).toEqual({ left: 1048, top: 100 });
  });

  it("opens above a point near the bottom edge", () => {
    expect(menuPosition(100, 780, 212, 300, 1280, 800)).toEqual({ left: 100, top: 480 });
  });

  it("sticks to the margin when the menu fits nowhere", () => {
    expect(menuPosition(50, 60, 400, 500, 300, 200)).toEqual({ left: 8, top: 8 });
  });

  it("uses the margin it is given", () => {
    expect(menuPosition(0, 0, 100, 100, 1000, 1000, 20)).toEqual({ left: 20, top: 20 });
  });
});
