import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { createBrowserRouter, createMemoryRouter } from "react-router";
import { RouterProvider } from "react-router/dom";
import { routes } from "./routes";

export interface AppProps {
  queryClient: QueryClient;
  /** Start at this path in memory instead of the document's address (tests). */
  initialPath?: string;
}

/** The query cache for every component, then the router with the route tree. */
export function App({ queryClient, initialPath }: AppProps) {
  const [router] = useState(() =>
    initialPath === undefined ? createBrowserRouter(routes) : createMemoryRouter(routes, { initialEntries: [initialPath] }),
  );
  return (
    <QueryClientProvider client={queryClient}>
      <RouterProvider router={router} />
    </QueryClientProvider>
  );
}
