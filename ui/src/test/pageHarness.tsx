// Renders a page over fake command answers, the way the desktop window would
// drive it, with a fresh query cache per test.
import { useLayoutEffect, type ReactElement } from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router";
import { CoreClientProvider, createCommandClient } from "@/api";

export type Answer = unknown | ((args: Record<string, unknown>) => unknown);

/** A command's failure as the host delivers it. */
export class Rejection {
  constructor(readonly reason: unknown) {}
}

export interface FakeCommands {
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
  calls: { command: string; args: Record<string, unknown> }[];
  callsOf: (command: string) => Record<string, unknown>[];
}

/** Commands that answer from a table; unknown commands reject like the window does. */
export function fakeCommands(answers: Record<string, Answer>): FakeCommands {
  const calls: FakeCommands["calls"] = [];
  return {
    calls,
    callsOf: (command) => calls.filter((call) => call.command === command).map((call) => call.args),
    invoke: async (command, args = {}) => {
      calls.push({ command, args });
      if (!Object.hasOwn(answers, command)) throw `Command ${command} not found`;
      const answer = answers[command];
      const value = typeof answer === "function" ? (answer as (a: Record<string, unknown>) => unknown)(args) : answer;
      const settled = await value;
      if (settled instanceof Rejection) throw settled.reason;
      return settled;
    },
  };
}

/** The address the page is at, for tests that check the view state kept there. */
export const currentLocation = { pathname: "", search: "" };

function LocationProbe() {
  const location = useLocation();
  useLayoutEffect(() => {
    currentLocation.pathname = location.pathname;
    currentLocation.search = location.search;
  }, [location]);
  return null;
}

export function renderPage(page: ReactElement, commands: FakeCommands, initialPath = "/") {
  const queryClient = new QueryClient({
    defaultOptions: { queries: { retry: false, refetchOnWindowFocus: false, staleTime: 30_000 } },
  });
  const client = createCommandClient({ invoke: commands.invoke });
  const wrap = (element: ReactElement) => (
    <QueryClientProvider client={queryClient}>
      <CoreClientProvider client={client}>
        <MemoryRouter initialEntries={[initialPath]}>
          {element}
          <LocationProbe />
        </MemoryRouter>
      </CoreClientProvider>
    </QueryClientProvider>
  );
  const view = render(wrap(page));
  return { ...view, queryClient, rerenderPage: (element: ReactElement) => view.rerender(wrap(element)) };
}
