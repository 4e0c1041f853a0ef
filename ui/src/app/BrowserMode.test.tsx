import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setPagePresence, type PagePresence, type PresenceState } from "@/api";
import { ENDED_HINT, ENDED_TITLE, EndedNotice, QUIT_LABEL, QuitButton } from "./BrowserMode";

/** A presence whose state the test sets. */
function fakePresence(initial: PresenceState) {
  let state = initial;
  const listeners = new Set<() => void>();
  const presence: PagePresence & { become(next: PresenceState): void } = {
    state: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    quit: vi.fn(async () => presence.become("ended")),
    stop: () => undefined,
    become(next) {
      state = next;
      listeners.forEach((listener) => listener());
    },
  };
  setPagePresence(presence);
  return presence;
}

afterEach(() => setPagePresence(null));

function Page({ collapsed = false }: { collapsed?: boolean }) {
  return (
    <>
      <QuitButton collapsed={collapsed} />
      <EndedNotice />
    </>
  );
}

describe("browser mode controls", () => {
  it.each<[string, PresenceState | null]>([
    ["in the desktop window", null],
    ["while checking", "checking"],
    ["under zenfold serve", "unavailable"],
  ])("offers no quit %s", (_, state) => {
    if (state) fakePresence(state);
    render(<Page />);
    expect(screen.queryByRole("button", { name: QUIT_LABEL })).toBeNull();
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("quits from the sidebar and then says that the mode has ended", async () => {
    const presence = fakePresence("checking");
    render(<Page />);
    act(() => presence.become("browser"));
    await userEvent.click(screen.getByRole("button", { name: QUIT_LABEL }));
    expect(presence.quit).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("status")).toHaveTextContent(ENDED_TITLE + ENDED_HINT);
    expect(screen.queryByRole("button", { name: QUIT_LABEL })).toBeNull();
  });

  it("keeps its name when the sidebar is collapsed", () => {
    fakePresence("browser");
    render(<Page collapsed />);
    const button = screen.getByRole("button", { name: QUIT_LABEL });
    expect(button).not.toHaveTextContent(QUIT_LABEL);
  });

  it("shows the end when another page quit", () => {
    const presence = fakePresence("browser");
    render(<Page />);
    act(() => presence.become("ended"));
    expect(screen.getByRole("status")).toHaveTextContent(ENDED_TITLE);
  });
});
