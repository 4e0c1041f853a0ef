import { afterEach, describe, expect, it, vi } from "vitest";

// The document's theme at the moment the app draws its first frame.
const themeAtFirstRender = vi.hoisted(() => ({ value: undefined as string | null | undefined }));

vi.mock("./App", () => ({
  App: () => {
    themeAtFirstRender.value ??= document.documentElement.getAttribute("data-theme");
    return <p>app</p>;
  },
}));

afterEach(() => {
  vi.unstubAllGlobals();
  document.body.innerHTML = "";
});

describe("start-up", () => {
  it("shows a stored system theme on a light platform from the first frame", async () => {
    localStorage.setItem("zf-ui", JSON.stringify({ state: { theme: "system" }, version: 0 }));
    vi.stubGlobal("matchMedia", (query: string) => ({ matches: false, media: query }));
    document.body.innerHTML = '<div id="root"></div>';
    await import("@/main");
    await vi.waitFor(() => expect(document.getElementById("root")?.textContent).toBe("app"));
    expect(themeAtFirstRender.value).toBe("light");
  });
});
