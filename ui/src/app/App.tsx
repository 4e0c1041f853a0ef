import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { useState, type ReactNode } from "react";
import { RouterProvider, createBrowserRouter, createMemoryRouter } from "react-router";
import { CoreClientProvider, type CoreClient } from "@/api";
import { routes } from "./routes";

export interface AppProps {
  queryClient: QueryClient;
  /** Start at this path in memory instead of the document's address (tests). */
  initialPath?: string;
  /** Another transport than the page's selected one (tests). */
  client?: CoreClient;
}

/** The query cache for every component, then the router with the route tree. */
export function App({ queryClient, initialPath, client }: AppProps) {
  const [router] = useState(() =>
    initialPath === undefined
      ? createBrowserRouter(routes)
      : createMemoryRouter(routes, { initialEntries: [initialPath] }),
  );
  let tree: ReactNode = <RouterProvider router={router} />;
  if (client) tree = <CoreClientProvider client={client}>{tree}</CoreClientProvider>;
  return <QueryClientProvider client={queryClient}>{tree}</QueryClientProvider>;
}
