import { act, render, waitFor } from "@testing-library/react";
import { BrowserRouter } from "react-router";
import { describe, expect, it } from "vitest";
import { idField, textField, useSearchState, type SearchSchema } from "./searchState";

interface View {
  q: string;
  game: number | null;
}
const schema: SearchSchema<View> = { q: textField(), game: idField() };

describe("going Back in the address", () => {
  // A browser moves to the earlier entry only after the current task: typing
  // in that moment must land on the entry Back arrives at.
  it("keeps a change made before Back has arrived", async () => {
    window.history.replaceState(null, "", "/library");
    let controls: ReturnType<typeof useSearchState<View>> | undefined;
    function Probe() {
      controls = useSearchState(schema);
      return null;
    }
    render(
      <BrowserRouter>
        <Probe />
      </BrowserRouter>,
    );
    act(() => controls!.update({ game: 570 }, { push: true }));
    expect(window.location.search).toBe("?game=570");
    act(() => {
      controls!.back();
      controls!.update({ q: "艾尔" });
    });
    await waitFor(() => expect(new URLSearchParams(window.location.search).get("q")).toBe("艾尔"));
    expect(new URLSearchParams(window.location.search).get("game")).toBeNull();
    expect(controls!.state).toEqual({ q: "艾尔", game: null });
  });
});
