// @vitest-environment node
import { describe, expect, it } from "vitest";
import { pageHostOf } from "./pageHost";
import type { PresenceState } from "./presence";

describe("pageHostOf", () => {
  it.each([
    [true, "unavailable", "window"],
    [true, "browser", "window"],
    [false, "browser", "browser"],
    [false, "ended", "browser"],
    [false, "unavailable", "serve"],
    [false, "checking", "serve"],
  ] as const)("window %s, presence %s: %s", (desktopShell, presence, host) => {
    expect(pageHostOf({ desktopShell, presence: presence as PresenceState })).toBe(host);
  });
});
