import { render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { BarChart, fitLabel } from "./BarChart";

describe("BarChart", () => {
  afterEach(() => vi.unstubAllGlobals());

  function stubMediaQueries() {
    vi.stubGlobal("matchMedia", (query: string) => ({
      matches: false,
      media: query,
      addEventListener: () => {},
      removeEventListener: () => {},
    }));
  }

  it("writes each bar's value beside it and reports clicks by the caller's index", async () => {
    stubMediaQueries();
    const onSelect = vi.fn();
    const { container, getByRole } = render(
      <BarChart
        horizontal
        labels={["A", "B", "C"]}
        values={[3, 2, 1]}
        valueLabel={(value) => `${value} 小时`}
        summary="三款游戏的时长"
        height={100}
        onSelect={onSelect}
      />,
    );
    expect(getByRole("img", { name: "三款游戏的时长" })).toBeInTheDocument();
    await waitFor(() => expect(container.querySelectorAll(".ct-bar")).toHaveLength(3));
    const values = Array.from(container.querySelectorAll(".zf-chart-value")).map((text) => text.textContent);
    expect([...values].sort()).toEqual(["1 小时", "2 小时", "3 小时"]);
    const bar = container.querySelector('.ct-bar[data-index="1"]') as SVGElement;
    bar.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    expect(onSelect).toHaveBeenCalledWith(1);
  });

  it("marks the chosen bar and leaves empty value labels out", async () => {
    stubMediaQueries();
    const { container } = render(
      <BarChart
        labels={["1月", "2月"]}
        values={[0, 4]}
        valueLabel={(value) => (value > 0 ? String(value) : "")}
        summary="每月"
        height={100}
        selectedIndex={1}
      />,
    );
    await waitFor(() => expect(container.querySelectorAll(".ct-bar")).toHaveLength(2));
    expect(container.querySelector(".zf-chart-selected")?.getAttribute("data-index")).toBe("1");
    expect(Array.from(container.querySelectorAll(".zf-chart-value")).map((text) => text.textContent)).toEqual(["4"]);
  });

  it("draws nothing without media queries and keeps its text alternative", () => {
    const { container, getByRole } = render(
      <BarChart labels={["A"]} values={[1]} valueLabel={String} summary="一款" height={50} />,
    );
    expect(getByRole("img", { name: "一款" })).toBeInTheDocument();
    expect(container.querySelector("svg")).toBeNull();
  });
});

describe("fitLabel", () => {
  it.each([
    ["Dota 2", 140, "Dota 2"],
    ["Sid Meier's Civilization VI", 140, "Sid Meier's Civ…"],
    ["Monster Hunter: World", 140, "Monster Hunter:…"],
    ["Sid Meier's Civilization VI", 300, "Sid Meier's Civilization VI"],
    ["荒野大镖客：救赎 2", 140, "荒野大镖客：救赎 2"],
    ["席德·梅尔的文明 VI：完整版合集", 100, "席德·梅尔的…"],
  ])("cuts %s to the width %i from its end", (label, width, shown) => {
    expect(fitLabel(label, width)).toBe(shown);
  });
});
