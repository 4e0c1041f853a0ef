import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { createQueryClient } from "@/api";
import { fakeClient } from "@/test/fakeClient";
import { App } from "./App";

// The pages are stand-ins here: these tests are about the frame around them.
vi.mock("@/pages/overview/OverviewPage", () => ({ default: () => <h1>overview page</h1> }));
vi.mock("@/pages/library/LibraryPage", () => ({ default: () => <h1>library page</h1> }));
vi.mock("@/pages/collections/CollectionsPage", () => ({ default: () => <h1>collections page</h1> }));
vi.mock("@/pages/platforms/PlatformsPage", () => ({ default: () => <h1>platforms page</h1> }));
vi.mock("@/pages/settings/SettingsPage", () => ({
  default: () => {
    throw new Error("设置页坏了");
  },
}));

function renderApp(path: string) {
  const client = fakeClient({ core_info: async () => ({ ok: true, data: { version: "0.1.0", stage: "S1" } }) });
  render(<App queryClient={createQueryClient()} initialPath={path} client={client} />);
}

describe("App", () => {
  it("opens on the overview inside the layout", async () => {
    renderApp("/");
    expect(await screen.findByRole("heading", { name: "overview page" })).toBeInTheDocument();
    expect(screen.getByRole("navigation", { name: "主导航" })).toBeInTheDocument();
    expect(screen.getByRole("main")).toContainElement(screen.getByRole("heading", { name: "overview page" }));
  });

  it.each([
    ["/library", "library page"],
    ["/collections", "collections page"],
    ["/platforms", "platforms page"],
  ])("renders %s at its deep path", async (path, heading) => {
    renderApp(path);
    expect(await screen.findByRole("heading", { name: heading })).toBeInTheDocument();
  });

  it("moves between pages through the sidebar", async () => {
    renderApp("/");
    await userEvent.setup().click(screen.getByRole("link", { name: "多平台" }));
    expect(await screen.findByRole("heading", { name: "platforms page" })).toBeInTheDocument();
    expect(screen.getByRole("link", { name: "多平台" })).toHaveAttribute("aria-current", "page");
  });

  it("shows a not-found state with a way back for an unknown path", async () => {
    renderApp("/no/such/page");
    expect(await screen.findByText("页面不存在")).toBeInTheDocument();
    expect(screen.getByRole("navigation", { name: "主导航" })).toBeInTheDocument();
    await userEvent.setup().click(screen.getByRole("link", { name: "回到概览" }));
    expect(await screen.findByRole("heading", { name: "overview page" })).toBeInTheDocument();
  });

  it("shows the error of a page that fails to render inside the layout, with 重试", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    renderApp("/settings");
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("出错了");
    expect(alert).toHaveTextContent("设置页坏了");
    expect(screen.getByRole("navigation")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "重试" })).toBeInTheDocument();
  });
});
