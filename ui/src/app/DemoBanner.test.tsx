import { screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { Route, Routes } from "react-router";
import { fakeCommands, renderPage } from "@/test/pageHarness";
import { DEMO_BANNER_TEXT, isDemoMachine } from "./DemoBanner";
import { RootLayout } from "./RootLayout";

function markDocument(content: string) {
  const meta = document.createElement("meta");
  meta.name = "zf-demo";
  meta.content = content;
  document.head.append(meta);
}

function renderLayout() {
  renderPage(
    <Routes>
      <Route element={<RootLayout />}>
        <Route path="/" element={<p>library page</p>} />
      </Route>
    </Routes>,
    fakeCommands({ core_info: { version: "0.1.0", stage: "S1" } }),
  );
}

afterEach(() => {
  document.head.querySelectorAll('meta[name="zf-demo"]').forEach((meta) => meta.remove());
});

describe("the demo banner", () => {
  it("follows the entry document's mark", () => {
    expect(isDemoMachine()).toBe(false);
    markDocument("0");
    expect(isDemoMachine()).toBe(false);
    markDocument("1");
    expect(isDemoMachine()).toBe(true);
  });

  it("stands above the page on the demo machine", () => {
    markDocument("1");
    renderLayout();
    expect(screen.getByRole("note")).toHaveTextContent(DEMO_BANNER_TEXT);
    expect(DEMO_BANNER_TEXT).toBe("演示库：这里是随程序附带的示例数据，不是你的游戏库。不带 --demo 重新打开即可回到你自己的库。");
    expect(screen.getByText("library page")).toBeInTheDocument();
  });

  it("is absent elsewhere", () => {
    renderLayout();
    expect(screen.queryByRole("note")).not.toBeInTheDocument();
    expect(screen.getByText("library page")).toBeInTheDocument();
  });
});
