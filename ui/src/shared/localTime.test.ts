// @vitest-environment node
// Times read in the user's zone: these run as if in China (UTC+8), so a
// moment late in the UTC evening is already the next day.
process.env.TZ = "Asia/Shanghai";
const { formatLocalDate, formatLocalTime } = await import("./format");
import { describe, expect, it } from "vitest";

describe("local time", () => {
  it.each([
    ["2023-11-14T22:13:20Z", "2023/11/15 06:13"],
    [1700000000, "2023/11/15 06:13"],
    ["2024-01-01T16:00:00Z", "2024/1/2 00:00"],
    [null, ""],
    ["", ""],
    ["not a date", ""],
  ])("formatLocalTime(%s) = %s", (value, text) => {
    expect(formatLocalTime(value)).toBe(text);
  });

  it("gives the local day of a release", () => {
    expect(formatLocalDate("2026-03-31T20:00:00Z")).toBe("2026/4/1");
  });
});
