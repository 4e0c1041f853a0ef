import { describe, expect, it } from "vitest";
import { isPinyinQuery, pinyinKey, pinyinMatches, pinyinReadings } from "./pinyin";

describe("pinyin", () => {
  it("knows every reading of a character with several", () => {
    expect([...pinyinReadings("行")].sort()).toEqual(["hang", "xing"]);
    expect([...pinyinReadings("长")].sort()).toEqual(["chang", "zhang"]);
    expect(pinyinReadings("a")).toEqual([]);
  });

  it("spells short names out, one text per choice of readings", () => {
    const key = pinyinKey("银行 2");
    expect([...key.full].sort()).toEqual(["yinhang2", "yinxing2"]);
    expect([...key.initials].sort()).toEqual(["yh2", "yx2"]);
    expect(key.fullParts).toBeNull();
  });

  // 长 and 行 five times over: 1,024 spellings, walked per character instead.
  const many = pinyinKey("长行长行长行长行长行");

  it("keeps the choices per character when there are too many spellings", () => {
    expect(many.full).toEqual([]);
    expect(many.fullParts).toHaveLength(10);
  });

  it.each([
    ["changxingzhanghang", true],
    ["ngxingzh", true],
    ["zhangzhangzhang", false],
    ["cxzhcx", true],
    ["hang", true],
    ["changxingchangxingchangxingchangxingchangxingc", false],
  ])("walks the choices for %s", (query, expected) => {
    expect(pinyinMatches(many, query)).toBe(expected);
  });

  it.each([
    ["aierdeng", true],
    ["sbpk2077", true],
    ["2077", false],
    ["艾尔登", false],
    ["ai er", false],
    ["", false],
  ])("takes %s as a pinyin query: %s", (query, expected) => {
    expect(isPinyinQuery(query)).toBe(expected);
  });
});
