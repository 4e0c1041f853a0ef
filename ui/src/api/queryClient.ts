import { QueryClient } from "@tanstack/react-query";

/** The cache settings every query of the page shares. */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        // Moving between pages must not rescan the library: a result stays
        // fresh for 30 s and a regained window focus does not refetch.
        refetchOnWindowFocus: false,
        staleTime: 30000,
        retry: 1,
      },
    },
  });
}

/** The page's one query cache, created at load and kept for its lifetime. */
export const queryClient = createQueryClient();
