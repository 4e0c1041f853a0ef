import { QueryClientProvider } from "@tanstack/react-query";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CoreClientProvider, createQueryClient, type CoreClient } from "@/api";
import { deferred, fakeClient } from "@/test/fakeClient";
import { NAV_ITEMS, isLinkActive } from "./navigation";
import { resetNarrowSidebar, useSidebarCollapsed, useToggleSidebar } from "./narrowWindow";
import { Sidebar } from "./Sidebar";
import { useUiStore } from "./store";

const LABELS = ["概览", "游戏库", "分类夹", "多平台", "设置"];
const connected: Partial<CoreClient> = { core_info: async () => ({ ok: true, data: { version: "0.1.0", stage: "S1" } }) };

function renderSidebar(path: string, client = fakeClient(connected)) {
  const cache = createQueryClient();
  cache.setDefaultOptions({ queries: { ...cache.getDefaultOptions().queries, retryDelay: 0 } });
  render(
    <QueryClientProvider client={cache}>
      <CoreClientProvider client={client}>
        <MemoryRouter initialEntries={[path]}>
          <Sidebar />
        </MemoryRouter>
      </CoreClientProvider>
    </QueryClientProvider>,
  );
  return client;
}

function activeLinks() {
  const nav = screen.getByRole("navigation", { name: "主导航" });
  return within(nav)
    .getAllByRole("link")
    .filter((link) => link.getAttribute("aria-current") === "page")
    .map((link) => link.textContent || link.getAttribute("aria-label"));
}

beforeEach(() => {
  useUiStore.setState({ sidebarCollapsed: false });
});

afterEach(() => {
  vi.unstubAllGlobals();
});

/** A window whose width can change, seen through matchMedia. */
function windowWidth(initial: number) {
  let width = initial;
  const listeners = new Set<() => void>();
  vi.stubGlobal(
    "matchMedia",
    vi.fn((query: string) => ({
      get matches() {
        const max = /max-width: (\d+)px/.exec(query);
        return max ? width <= Number(max[1]) : false;
      },
      media: query,
      addEventListener: (_type: string, listener: () => void) => listeners.add(listener),
      removeEventListener: (_type: string, listener: () => void) => listeners.delete(listener),
    })),
  );
  return (next: number) => {
    width = next;
    for (const listener of listeners) listener();
  };
}

describe("isLinkActive", () => {
  const [overview, library] = NAV_ITEMS;
  it.each([
    [overview, "/", true],
    [overview, "/library", false],
    [library, "/library", true],
    [library, "/library/570", true],
    [library, "/library-old", false],
    [library, "/", false],
  ])("%o on %s is %s", (item, path, active) => {
    expect(isLinkActive(item!, path)).toBe(active);
  });
});

describe("Sidebar", () => {
  it("lists the five routes in order with their addresses", () => {
    renderSidebar("/");
    const links = within(screen.getByRole("navigation", { name: "主导航" })).getAllByRole("link");
    expect(links.map((link) => link.textContent)).toEqual(LABELS);
    expect(links.map((link) => link.getAttribute("href"))).toEqual(["/", "/library", "/collections", "/platforms", "/settings"]);
  });

  it.each([
    ["/", ["概览"]],
    ["/library", ["游戏库"]],
    ["/library/570/details", ["游戏库"]],
    ["/settings", ["设置"]],
    ["/nowhere", []],
  ])("on %s marks %j active", (path, active) => {
    renderSidebar(path);
    expect(activeLinks()).toEqual(active);
  });

  it("shows the title expanded and only icons with tooltips when collapsed", async () => {
    renderSidebar("/");
    expect(screen.getByText("禅叠馆")).toBeInTheDocument();
    await userEvent.setup().click(screen.getByRole("link", { name: "游戏库" }));
    useUiStore.getState().toggleSidebar();
    await waitFor(() => expect(screen.queryByText("禅叠馆")).not.toBeInTheDocument());
    for (const label of LABELS) {
      const link = screen.getByRole("link", { name: label });
      expect(link).toHaveAttribute("title", label);
      expect(link.textContent).toBe("");
    }
  });

  it("collapses below 960 px without changing the setting", () => {
    const resize = windowWidth(1280);
    renderSidebar("/");
    expect(screen.getByText("禅叠馆")).toBeInTheDocument();
    act(() => resize(800));
    expect(screen.queryByText("禅叠馆")).not.toBeInTheDocument();
    expect(screen.getByRole("link", { name: "游戏库" })).toHaveAttribute("title", "游戏库");
    expect(useUiStore.getState().sidebarCollapsed).toBe(false);
    act(() => resize(960));
    expect(screen.getByText("禅叠馆")).toBeInTheDocument();
  });

  it("opens and closes below 960 px through 折叠 / 展开, for now only, the setting untouched", async () => {
    const resize = windowWidth(800);
    resetNarrowSidebar();
    function ToggleButton() {
      const collapsed = useSidebarCollapsed();
      const toggle = useToggleSidebar();
      return (
        <button type="button" onClick={toggle}>
          {collapsed ? "展开" : "折叠"}
        </button>
      );
    }
    render(<ToggleButton />);
    renderSidebar("/");
    expect(screen.queryByText("禅叠馆")).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "展开" }));
    expect(screen.getByText("禅叠馆")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "折叠" }));
    expect(screen.queryByText("禅叠馆")).not.toBeInTheDocument();
    expect(useUiStore.getState().sidebarCollapsed).toBe(false);
    // A wide window goes back to the setting, which the button changes there.
    act(() => resize(1280));
    await userEvent.click(screen.getByRole("button", { name: "折叠" }));
    expect(useUiStore.getState().sidebarCollapsed).toBe(true);
    expect(screen.queryByText("禅叠馆")).not.toBeInTheDocument();
  });

  describe("footer", () => {
    it("says connecting while the core information loads", () => {
      const pending = deferred<never>();
      renderSidebar("/", fakeClient({ core_info: () => pending.promise }));
      expect(screen.getByText("连接中…")).toBeInTheDocument();
    });

    it("shows the core version when connected", async () => {
      renderSidebar("/");
      expect(await screen.findByText("版本 0.1.0")).toBeInTheDocument();
    });

    it("offers a retry in plain words, the failure and its code in the tooltip, and recovers", async () => {
      let answer: Awaited<ReturnType<CoreClient["core_info"]>> = {
        ok: false,
        error: { code: "network_error", detail: "TypeError: fetch failed" },
      };
      const client = renderSidebar("/", fakeClient({ core_info: async () => answer }));
      const retry = await screen.findByRole("button", { name: "连不上程序 · 点此重试" });
      expect(retry).toHaveAttribute("title", "TypeError: fetch failed（network_error）");
      expect(client.core_info).toHaveBeenCalledTimes(2);
      answer = { ok: true, data: { version: "0.1.0", stage: "S1" } };
      await userEvent.setup().click(retry);
      expect(await screen.findByText("版本 0.1.0")).toBeInTheDocument();
    });
  });
});
