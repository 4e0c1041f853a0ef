import { describe, expect, it } from "vitest";
import {
  achievementDescription,
  achievementIcon,
  achievementTitle,
  filterAchievements,
  type AchievementLike,
} from "./achievements";

function item(fields: Partial<AchievementLike> = {}): AchievementLike {
  return {
    apiName: "ACH_WIN",
    name: "Winner",
    description: "Win once",
    hidden: false,
    unlocked: false,
    iconUrl: "color.jpg",
    iconGrayUrl: "gray.jpg",
    ...fields,
  };
}

describe("achievementTitle and achievementDescription", () => {
  it.each([
    ["a locked hidden one", { hidden: true, unlocked: false }, "隐藏成就", "解锁后显示描述"],
    ["a hidden one of unknown state", { hidden: true, unlocked: null }, "隐藏成就", "解锁后显示描述"],
    ["an unlocked hidden one", { hidden: true, unlocked: true }, "Winner", "Win once"],
    ["a visible locked one", { unlocked: false }, "Winner", "Win once"],
    ["one without a name", { name: "" }, "ACH_WIN", "Win once"],
  ])("%s", (_label, fields, title, description) => {
    expect(achievementTitle(item(fields))).toBe(title);
    expect(achievementDescription(item(fields))).toBe(description);
  });
});

describe("filterAchievements", () => {
  const items = [
    item({ apiName: "A", unlocked: true }),
    item({ apiName: "B", unlocked: false, hidden: true }),
    item({ apiName: "C", unlocked: null }),
  ];
  it.each([
    ["all", ["A", "B", "C"]],
    ["unlocked", ["A"]],
    ["locked", ["B"]],
    ["hidden", ["B"]],
  ] as const)("%s keeps %o", (filter, names) => {
    expect(filterAchievements(items, filter).map((a) => a.apiName)).toEqual(names);
  });
});

describe("achievementIcon", () => {
  it.each([
    [{ unlocked: true }, "color.jpg"],
    [{ unlocked: false }, "gray.jpg"],
    [{ unlocked: null }, "gray.jpg"],
    [{ unlocked: true, iconUrl: null }, "gray.jpg"],
    [{ unlocked: false, iconGrayUrl: null }, "color.jpg"],
    [{ unlocked: false, iconGrayUrl: null, iconUrl: null }, null],
  ])("%o shows %s", (fields, url) => {
    expect(achievementIcon(item(fields))).toBe(url);
  });
});
