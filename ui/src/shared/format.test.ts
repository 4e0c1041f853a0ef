// @vitest-environment node
import { describe, expect, it } from "vitest";
import { formatHours, formatSize, formatUnlockTime, formatWholeHours, percentOf } from "./format";

describe("formatters", () => {
  it.each([
    [null, "未知"],
    [0, "0 分钟"],
    [3, "3 分钟"],
    [59, "59 分钟"],
    [60, "1.0 小时"],
    [90, "1.5 小时"],
    [1234, "20.6 小时"],
  ])("formatHours(%s) = %s", (minutes, text) => {
    expect(formatHours(minutes)).toBe(text);
  });

  it.each([
    [null, "未知"],
    [89, "1 小时"],
    [90, "2 小时"],
    [29, "29 分钟"],
    [60, "1 小时"],
  ])("formatWholeHours(%s) = %s", (minutes, text) => {
    expect(formatWholeHours(minutes)).toBe(text);
  });

  it.each([
    [null, "未知"],
    [1024 ** 3, "1.00 GB"],
    [500 * 1024 ** 2, "500 MB"],
    [0, "0 MB"],
    [1.5 * 1024 ** 3, "1.50 GB"],
    [1024 ** 3 - 1, "1024 MB"],
    [1.005 * 1024 ** 3, "1.01 GB"],
  ])("formatSize(%s) = %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it.each([
    [3, 0, null],
    [null, 10, null],
    [1, Number.NaN, null],
    [1, Number.POSITIVE_INFINITY, null],
    [1, -4, null],
    [1, 2, 50],
    [1, 8, 13],
    [1, 3, 33],
    [2, 3, 67],
    [3, 7, 43],
    [7, 20, 35],
    [0, 5, 0],
    [29, 200, 15],
    [57, 200, 29],
    [1, 200, 1],
    [1, 1000, 1],
    [199, 200, 99],
    [200, 200, 100],
    [7, 8, 88],
  ])("percentOf(%s, %s) = %s", (part, whole, value) => {
    expect(percentOf(part, whole)).toBe(value);
  });

  it.each([
    [null, ""],
    [0, ""],
    [Number.NaN, ""],
    [1e20, ""],
  ])("formatUnlockTime(%s) is empty", (seconds, text) => {
    expect(formatUnlockTime(seconds)).toBe(text);
  });

  it("formats an unlock time as zh-CN local date and 24-hour time", () => {
    const seconds = Date.UTC(2024, 0, 2, 15, 4, 5) / 1000;
    expect(new Date(seconds * 1000).toLocaleString("zh-CN", { hour12: false })).toBe(formatUnlockTime(seconds));
    const local = new Date(seconds * 1000);
    const text = formatUnlockTime(seconds);
    const pad = (n: number) => String(n).padStart(2, "0");
    expect(text).toBe(
      `${local.getFullYear()}/${local.getMonth() + 1}/${local.getDate()} ${pad(local.getHours())}:${pad(local.getMinutes())}:${pad(local.getSeconds())}`,
    );
  });

  it("writes the first hour after midnight as 00, not 24", () => {
    const seconds = new Date(2024, 0, 2, 0, 4, 5).getTime() / 1000;
    expect(formatUnlockTime(seconds)).toBe("2024/1/2 00:04:05");
  });
});
