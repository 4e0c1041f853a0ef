// @vitest-environment node
import { describe, expect, it } from "vitest";
import { pageHostOf } from "./pageHost";
import type { PresenceState } from "./presence";

describe("pageHostOf", () => {
  it.each([
    [true, false, "unavailable", "window"],
    [true, true, "unavailable", "window"],
    [false, true, "browser", "serve"],
    [false, false, "browser", "browser"],
    [false, false, "ended", "browser"],
    [false, false, "unavailable", "serve"],
    [false, false, "checking", "serve"],
  ] as const)("window %s, separate server %s, presence %s: %s", (desktopShell, separateServer, presence, host) => {
    expect(pageHostOf({ desktopShell, separateServer, presence: presence as PresenceState })).toBe(host);
  });
});
