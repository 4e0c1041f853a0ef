// Renders a page over a fake command bridge, the way the desktop window would
// drive it, with a fresh query cache per test.
import type { ReactElement } from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router";
import { CoreClientProvider, createBridgeClient } from "@/core";

export type Answer = unknown | ((args: Record<string, unknown>) => unknown);

/** A command's failure as the bridge delivers it. */
export class Rejection {
  constructor(readonly reason: unknown) {}
}

export interface FakeBridge {
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
  calls: { command: string; args: Record<string, unknown> }[];
  callsOf: (command: string) => Record<string, unknown>[];
}

/** A bridge whose commands answer from a table; unknown commands reject like the window does. */
export function fakeBridge(answers: Record<string, Answer>): FakeBridge {
  const calls: FakeBridge["calls"] = [];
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
  currentLocation.pathname = location.pathname;
  currentLocation.search = location.search;
  return null;
}

export function renderPage(page: ReactElement, bridge: FakeBridge, initialPath = "/") {
  const queryClient = new QueryClient({
    defaultOptions: { queries: { retry: false, refetchOnWindowFocus: false, staleTime: 30_000 } },
  });
  const client = createBridgeClient({ invoke: bridge.invoke });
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
