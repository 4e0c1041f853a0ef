import { screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { fakeCommands, Rejection, renderPage } from "@/test/pageHarness";
import CollectionsPage, { collectionSummary } from "./CollectionsPage";

function collection(id: string, fields: Record<string, unknown>) {
  return { id, name: id, native: true, dynamic: false, appids: [], removed: 0, updatedAt: 0, filterSpec: null, ...fields };
}

describe("CollectionsPage", { timeout: 20_000 }, () => {
  it("shows a card per collection with its kind and count line", async () => {
    const twelve = Array.from({ length: 12 }, (_, i) => i + 1);
    renderPage(
      <CollectionsPage />,
      fakeCommands({
        collections: [
          collection("favorite", { name: "收藏", appids: twelve }),
          collection("uc-1", { name: "Roguelikes", native: false, appids: [1, 2, 3], removed: 2, dynamic: true }),
        ],
      }),
    );
    const cards = await screen.findAllByRole("listitem");
    expect(cards).toHaveLength(2);
    expect(within(cards[0]!).getByText("原生")).toBeInTheDocument();
    expect(within(cards[0]!).getByText("12 款")).toBeInTheDocument();
    expect(within(cards[1]!).getByText("标签夹")).toBeInTheDocument();
    expect(within(cards[1]!).getByText("3 款 · 已移除 2 · 动态筛选")).toBeInTheDocument();
    expect(within(cards[1]!).getByTitle("Roguelikes")).toHaveClass("truncate");
  });

  it("shows the empty state instead of an empty grid", async () => {
    renderPage(<CollectionsPage />, fakeCommands({ collections: [] }));
    expect(await screen.findByText("还没有分类夹")).toBeInTheDocument();
    expect(screen.queryByRole("list")).not.toBeInTheDocument();
  });

  it("shows a failed read with its message and a retry", async () => {
    renderPage(<CollectionsPage />, fakeCommands({ collections: new Rejection({ code: "bad", detail: "分类文件损坏" }) }));
    expect(await screen.findByText("分类文件损坏")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "重试" })).toBeInTheDocument();
    expect(screen.queryByText("bad")).not.toBeInTheDocument();
  });

  it("offers no 重试 when there is no Steam folder: asking again cannot find one", async () => {
    renderPage(
      <CollectionsPage />,
      fakeCommands({ collections: new Rejection({ code: "steam_root_not_found", detail: "未找到 Steam 根目录。" }) }),
    );
    expect(await screen.findByText(/未找到 Steam 根目录/)).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "重试" })).toBeNull();
  });

  it.each([
    [{ appids: [1], removed: 0, dynamic: false }, "1 款"],
    [{ appids: [], removed: 1, dynamic: false }, "0 款 · 已移除 1"],
    [{ appids: [1, 2], removed: 0, dynamic: true }, "2 款 · 动态筛选"],
    [{ appids: [], removed: 0, dynamic: true }, "动态筛选 · 成员由 Steam 计算"],
    [{ appids: [], removed: 2, dynamic: true }, "动态筛选 · 成员由 Steam 计算 · 已移除 2"],
  ])("summarises %o as %s", (fields, text) => {
    expect(collectionSummary(fields)).toBe(text);
  });
});
