// @vitest-environment node
import { describe, expect, it } from "vitest";
import { isPrivatePicturePath } from "./privatePicture";

describe("private pictures", () => {
  it.each([
    ["/v1/screenshots/620/0", true],
    ["/v1/screenshots/620/0/thumbnail", true],
    ["https://example.com/v1/screenshots/620/0", false],
    ["//example.com/v1/screenshots/620/0", false],
    ["/covers/620", false],
    ["", false],
  ])("fetches %s with the session's token: %s", (path, fetched) => {
    expect(isPrivatePicturePath(path)).toBe(fetched);
  });
});
