import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { SearchField } from "./WallToolbar";

const box = () => screen.getByRole("searchbox", { name: "搜索游戏名或 appid" });

describe("SearchField", () => {
  it("shows each key at once and commits the latest text once for quick keys", async () => {
    const onCommit = vi.fn();
    render(<SearchField value="" onCommit={onCommit} />);
    for (const text of ["a", "ai", "aie"]) fireEvent.change(box(), { target: { value: text } });
    expect(box()).toHaveValue("aie");
    expect(onCommit).not.toHaveBeenCalled();
    await waitFor(() => expect(onCommit).toHaveBeenCalled());
    expect(onCommit.mock.calls).toEqual([["aie"]]);
  });

  it("drops typing not yet committed when the search is replaced from outside", async () => {
    const onCommit = vi.fn();
    const { rerender } = render(<SearchField value="old" onCommit={onCommit} />);
    fireEvent.change(box(), { target: { value: "olde" } });
    rerender(<SearchField value="" onCommit={onCommit} />);
    expect(box()).toHaveValue("");
    await new Promise((done) => setTimeout(done, 150));
    expect(onCommit).not.toHaveBeenCalled();
  });
});
