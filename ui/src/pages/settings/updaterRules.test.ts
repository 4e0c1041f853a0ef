import { describe, expect, it } from "vitest";
import {
  channelArgument,
  channelFromVersion,
  progressText,
  progressWidth,
  readStoredChannel,
  versionLine,
  type VersionFacts,
} from "./updaterRules";

function storageWith(value: string | null) {
  return { getItem: () => value };
}

describe("readStoredChannel", () => {
  it.each([
    ["stable", "stable"],
    ["unstable", "unstable"],
    ["beta", null],
    ["", null],
    [null, null],
  ])("reads %o as %o", (stored, channel) => {
    expect(readStoredChannel(storageWith(stored))).toBe(channel);
  });

  it("treats storage that throws as absent", () => {
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
    };
    expect(readStoredChannel(broken)).toBeNull();
    expect(readStoredChannel(null)).toBeNull();
  });
});

describe("channelArgument", () => {
  it.each([
    ["an explicit request wins", "unstable", "stable", false, "unstable"],
    ["an explicit request wins over a chosen channel", "stable", "unstable", true, "stable"],
    ["a chosen channel is sent", undefined, "stable", true, "stable"],
    ["a derived channel is not sent", undefined, "unstable", false, undefined],
  ] as const)("%s", (_label, requested, current, explicit, sent) => {
    expect(channelArgument(requested, current, explicit)).toBe(sent);
  });

  it("derives the channel from the version", () => {
    expect(channelFromVersion("0.1.0-unstable.3")).toBe("unstable");
    expect(channelFromVersion("1.2.0")).toBe("stable");
  });
});

describe("progress", () => {
  it.each([
    [{ downloaded: 5_242_880, total: 10_485_760, percent: 50, done: false }, "下载中 5.0 MB / 10.0 MB（50%）", 50],
    [{ downloaded: 5_242_880, total: null, percent: null, done: false }, "下载中 5.0 MB", 12],
    [{ downloaded: 0, total: 0, percent: null, done: false }, "下载中 0.0 MB", 12],
    [{ downloaded: 10_485_760, total: 10_485_760, percent: 100, done: true }, "下载完成，已安装", 100],
    [{ downloaded: 10_485_760, total: null, percent: null, done: true }, "下载完成，已安装", 100],
  ])("%o reads %s and fills %i %", (progress, text, width) => {
    expect(progressText(progress, progress.done ? "installed" : "running")).toBe(text);
    expect(progressWidth(progress)).toBe(width);
  });

  it.each([
    ["running", "下载完成，正在校验签名并安装…"],
    ["failed", "下载完成，未安装"],
    ["installed", "下载完成，已安装"],
  ] as const)("a finished download of an install that is %s reads %s", (stage, text) => {
    expect(progressText({ downloaded: 10, total: 10, percent: 100, done: true }, stage)).toBe(text);
  });

  it("reads an answered install as installed even without the final event", () => {
    expect(progressText({ downloaded: 5, total: 10, percent: 50, done: false }, "installed")).toBe("下载完成，已安装");
  });

  it("reads the download the same while running and after a failure", () => {
    for (const stage of ["running", "failed"] as const) {
      expect(progressText({ downloaded: 5_242_880, total: null, percent: null, done: false }, stage)).toBe("下载中 5.0 MB");
    }
  });
});

describe("versionLine", () => {
  const info = (facts: Partial<VersionFacts>): VersionFacts => ({
    currentVersion: "0.1.0-unstable.3",
    targetVersion: null,
    available: false,
    channel: "stable",
    notice: null,
    ...facts,
  });
  it.each([
    [null, "未检查"],
    [info({ available: true, targetVersion: "0.2.0" }), "0.1.0-unstable.3 → 0.2.0"],
    [info({}), "0.1.0-unstable.3（已是最新）"],
    // Offline, or no manifest: nothing is claimed.
    [info({ notice: "连不上更新服务器，请检查网络后再试。" }), "0.1.0-unstable.3（没能确认是否有新版本）"],
    [info({ targetVersion: "0.0.9" }), "0.1.0-unstable.3（正式版通道的最新版本是 0.0.9，不比当前版本新）"],
  ])("%j reads %s", (facts, line) => expect(versionLine(facts)).toBe(line));
});
