import { fireEvent, screen, waitFor } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { Settings } from "@/api";
import { TEST_HOST_GLOBAL } from "@/api/windowHost";
import { deferred } from "@/test/fakeClient";
import { fakeCommands, renderPage, type Answer } from "@/test/pageHarness";
import { CoverImage, coverCandidates, coverSources, placeholderGradient, forgetCoverFailures } from "./CoverImage";
import { localCoverUrl } from "./localCover";

const CHOSEN = "76561197960287931";

/** Renders `cover` over a settings file holding `steamAccount`. */
function renderCover(cover: ReactElement, settings: Answer = { steamAccount: null } satisfies Partial<Settings>) {
  return renderPage(cover, fakeCommands({ settings }));
}

/** The named poster once it shows a picture or its gradient, past the wait for the settings. */
function drawn(name: string): Promise<HTMLElement> {
  return waitFor(() => {
    const poster = screen.getByRole("img", { name });
    expect(poster.tagName === "IMG" || poster.style.background !== "").toBe(true);
    return poster;
  });
}

describe("coverCandidates", () => {
  it("lists the six addresses in order", () => {
    expect(coverCandidates(570)).toEqual([
      "https://cdn.akamai.steamstatic.com/steam/apps/570/library_600x900.jpg",
      "https://shared.akamai.steamstatic.com/store_item_assets/steam/apps/570/library_600x900.jpg",
      "https://cdn.akamai.steamstatic.com/steam/apps/570/header.jpg",
      "https://shared.akamai.steamstatic.com/store_item_assets/steam/apps/570/header.jpg",
      "https://cdn.akamai.steamstatic.com/steam/apps/570/capsule_616x353.jpg",
      "https://cdn.akamai.steamstatic.com/steam/apps/570/capsule_231x87.jpg",
    ]);
  });

  it.each([null, undefined, 0, -1, Number.NaN])("is empty for %s", (appid) => {
    expect(coverCandidates(appid)).toEqual([]);
  });
});

describe("coverSources", () => {
  afterEach(() => {
    delete (window as unknown as Record<string, unknown>)[TEST_HOST_GLOBAL];
  });

  it("puts the picture of the local Steam cache before the remote candidates", () => {
    expect(coverSources(570, "login")).toEqual([localCoverUrl(570, "login"), ...coverCandidates(570)]);
  });

  it.each([null, undefined, 0, -1, Number.NaN])("is empty for %s", (appid) => {
    expect(coverSources(appid, "login")).toEqual([]);
  });

  it("asks only the local cache for a game added to Steam from outside the store", () => {
    expect(coverSources(3_000_000_001, "login")).toEqual([localCoverUrl(3_000_000_001, "login")]);
    expect(coverCandidates(0x8000_0000)).toEqual([]);
  });

  it("asks the page's own origin inside a desktop window and the local API server in a browser", () => {
    expect(localCoverUrl(570, CHOSEN)).toBe(`${window.location.origin}/covers/570?account=${CHOSEN}`);
    (window as unknown as Record<string, unknown>)[TEST_HOST_GLOBAL] = { invoke: async () => null };
    expect(localCoverUrl(570, "login")).toBe("/covers/570?account=login");
  });
});

describe("placeholderGradient", () => {
  it.each([
    [10, "linear-gradient(150deg, hsl(10, 26%, 26%), hsl(50, 22%, 17%))"],
    [0, "linear-gradient(150deg, hsl(0, 26%, 26%), hsl(40, 22%, 17%))"],
    [null, "linear-gradient(150deg, hsl(0, 26%, 26%), hsl(40, 22%, 17%))"],
    [10 ** 1, "linear-gradient(150deg, hsl(10, 26%, 26%), hsl(50, 22%, 17%))"],
    [9, "linear-gradient(150deg, hsl(333, 26%, 26%), hsl(13, 22%, 17%))"],
  ])("for %s", (seed, gradient) => {
    expect(placeholderGradient(seed)).toBe(gradient);
  });
});

describe("CoverImage", () => {
  afterEach(() => forgetCoverFailures());

  it("walks the local picture and the candidates on load errors and ends with the gradient", async () => {
    renderCover(<CoverImage appid={570} alt="Dota 2" className="cover" />);
    await drawn("Dota 2");
    for (const src of coverSources(570, "login")) {
      const image = screen.getByRole("img", { name: "Dota 2" });
      expect(image).toHaveAttribute("src", src);
      expect(image).toHaveAttribute("loading", "lazy");
      expect(image).toHaveAttribute("decoding", "async");
      fireEvent.error(image);
    }
    const block = screen.getByRole("img", { name: "Dota 2" });
    expect(block.tagName).toBe("DIV");
    expect(block).toHaveClass("cover");
    expect(block.style.background).toContain("linear-gradient");
  });

  it("names the chosen account in the local address, and draws nothing before the settings answer", async () => {
    const settings = deferred<Partial<Settings>>();
    renderCover(<CoverImage appid={570} alt="cover" className="cover" />, () => settings.promise);
    const waiting = screen.getByRole("img", { name: "cover" });
    expect(waiting.tagName).toBe("DIV");
    expect(waiting.style.background).toBe("");
    settings.resolve({ steamAccount: CHOSEN });
    expect(await drawn("cover")).toHaveAttribute("src", localCoverUrl(570, CHOSEN));
  });

  it("follows the account Steam signed in last when the settings are unreadable", async () => {
    renderCover(<CoverImage appid={570} alt="cover" />, () => Promise.reject("设置文件坏了"));
    expect(await drawn("cover")).toHaveAttribute("src", localCoverUrl(570, "login"));
  });

  it("shows the gradient for appid 0", async () => {
    renderCover(<CoverImage appid={0} alt="无封面" />);
    expect((await drawn("无封面")).tagName).toBe("DIV");
  });

  it("starts again at the first candidate when the appid changes", async () => {
    const { rerenderPage } = renderCover(<CoverImage appid={570} alt="cover" />);
    fireEvent.error(await drawn("cover"));
    fireEvent.error(screen.getByRole("img", { name: "cover" }));
    rerenderPage(<CoverImage appid={440} alt="cover" />);
    expect(screen.getByRole("img", { name: "cover" })).toHaveAttribute("src", coverSources(440, "login")[0]);
  });

  it("remembers failed sources for the session: a poster drawn again starts after them", async () => {
    const first = renderCover(<CoverImage appid={570} alt="cover" />);
    fireEvent.error(await drawn("cover"));
    fireEvent.error(screen.getByRole("img", { name: "cover" }));
    first.unmount();
    renderCover(<CoverImage appid={570} alt="cover" />);
    expect(await drawn("cover")).toHaveAttribute("src", coverSources(570, "login")[2]);
  });
});

describe("CoverImage fit", () => {
  afterEach(() => forgetCoverFailures());

  it.each([
    ["a landscape header whole, letterboxed", 460, 215, "contain"],
    ["a portrait poster filling the box", 600, 900, undefined],
    ["a square picture filling the box", 300, 300, undefined],
  ])("shows %s", async (_case, width, height, fit) => {
    renderCover(<CoverImage appid={1091500} alt="unk 2077" className="h-full w-full object-cover" />);
    const image = (await drawn("unk 2077")) as HTMLImageElement;
    Object.defineProperties(image, { naturalWidth: { value: width }, naturalHeight: { value: height } });
    fireEvent.load(image);
    expect(image.dataset.fit).toBe(fit);
    expect(image.style.objectFit).toBe(fit ?? "");
  });
});
