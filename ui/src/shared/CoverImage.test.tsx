import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { TEST_HOST_GLOBAL } from "@/api/windowHost";
import { CoverImage, coverCandidates, coverSources, placeholderGradient, forgetCoverFailures } from "./CoverImage";
import { localCoverUrl } from "./localCover";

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
    expect(coverSources(570)).toEqual([localCoverUrl(570), ...coverCandidates(570)]);
  });

  it.each([null, undefined, 0, -1, Number.NaN])("is empty for %s", (appid) => {
    expect(coverSources(appid)).toEqual([]);
  });

  it("asks the page's own origin inside a desktop window and the local API server in a browser", () => {
    expect(localCoverUrl(570)).toBe(`${window.location.origin}/covers/570`);
    (window as unknown as Record<string, unknown>)[TEST_HOST_GLOBAL] = { invoke: async () => null };
    expect(localCoverUrl(570)).toBe("/covers/570");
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

  it("walks the local picture and the candidates on load errors and ends with the gradient", () => {
    render(<CoverImage appid={570} alt="Dota 2" className="cover" />);
    for (const src of coverSources(570)) {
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

  it("shows the gradient at once for appid 0", () => {
    render(<CoverImage appid={0} alt="无封面" />);
    expect(screen.getByRole("img", { name: "无封面" }).tagName).toBe("DIV");
  });

  it("starts again at the first candidate when the appid changes", () => {
    const { rerender } = render(<CoverImage appid={570} alt="cover" />);
    fireEvent.error(screen.getByRole("img", { name: "cover" }));
    fireEvent.error(screen.getByRole("img", { name: "cover" }));
    rerender(<CoverImage appid={440} alt="cover" />);
    expect(screen.getByRole("img", { name: "cover" })).toHaveAttribute("src", coverSources(440)[0]);
  });

  it("remembers failed sources for the session: a poster drawn again starts after them", () => {
    const first = render(<CoverImage appid={570} alt="cover" />);
    fireEvent.error(screen.getByRole("img", { name: "cover" }));
    fireEvent.error(screen.getByRole("img", { name: "cover" }));
    first.unmount();
    render(<CoverImage appid={570} alt="cover" />);
    expect(screen.getByRole("img", { name: "cover" })).toHaveAttribute("src", coverSources(570)[2]);
  });
});

describe("CoverImage fit", () => {
  afterEach(() => forgetCoverFailures());

  it.each([
    ["a landscape header whole, letterboxed", 460, 215, "contain"],
    ["a portrait poster filling the box", 600, 900, undefined],
    ["a square picture filling the box", 300, 300, undefined],
  ])("shows %s", (_case, width, height, fit) => {
    render(<CoverImage appid={1091500} alt="unk 2077" className="h-full w-full object-cover" />);
    const image = screen.getByRole("img", { name: "unk 2077" }) as HTMLImageElement;
    Object.defineProperties(image, { naturalWidth: { value: width }, naturalHeight: { value: height } });
    fireEvent.load(image);
    expect(image.dataset.fit).toBe(fit);
    expect(image.style.objectFit).toBe(fit ?? "");
  });
});
