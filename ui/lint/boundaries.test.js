// @vitest-environment node
import { describe, expect, it } from "vitest";
import { boundaryViolation } from "./boundaries.js";

describe("the page's import boundaries", () => {
  it.each([
    ["pages/library/PosterWall.tsx", "@/api", true],
    ["pages/library/PosterWall.tsx", "@/features/gameActions", true],
    ["pages/library/PosterWall.tsx", "./organise", true],
    ["pages/library/PosterWall.tsx", "@/pages/library/organise", true],
    ["pages/library/LibraryPage.test.tsx", "@/test/pageHarness", true],
    ["app/routes.tsx", "@/pages/library/LibraryPage", true],
    ["app/App.test.tsx", "@/pages/overview/OverviewPage", true],
    ["features/gameDialog/GameDialog.tsx", "@/app", true],
    ["shared/links.ts", "@/api/windowHost", true],
    ["api/client.ts", "./transport", true],
    ["api/client.test.ts", "@/test/fakeClient", true],
    ["test/pageHarness.tsx", "@/api", true],
    ["main.tsx", "@/app/App", true],
    ["api/hooks.ts", "react", true],
  ])("%s may import %s", (importer, source) => {
    expect(boundaryViolation(importer, source)).toBeNull();
  });

  it.each([
    ["pages/overview/LibraryInsights.tsx", "@/pages/library/GameActions", "a page never imports another page"],
    ["pages/platforms/EntryActions.tsx", "../library/organise", "climbs out of its folder"],
    ["features/gameDialog/GameDialog.tsx", "@/features/gameActions", "a feature never imports another feature"],
    ["features/gameDialog/GameDialog.tsx", "@/pages/library/wallView", "features/ does not import from pages/"],
    ["app/Sidebar.tsx", "@/pages/library/LibraryPage", "app/ does not import from pages/"],
    ["shared/links.ts", "@/app", "shared/ does not import from app/"],
    ["api/client.ts", "@/shared/format", "api/ does not import from shared/"],
    ["api/hooks.ts", "@/app/store", "api/ does not import from app/"],
    ["pages/library/PosterWall.tsx", "@/test/fakeClient", "only tests import the tests' helpers"],
  ])("%s may not import %s", (importer, source, reason) => {
    expect(boundaryViolation(importer, source)).toContain(reason);
  });
});
