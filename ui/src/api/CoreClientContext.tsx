import { createContext, useContext, type ReactNode } from "react";
import { coreClient, type CoreClient } from "./client";

const CoreClientContext = createContext<CoreClient | null>(null);

/** Gives a subtree another client; the page itself uses the selected one. */
export function CoreClientProvider({ client, children }: { client: CoreClient; children: ReactNode }) {
  return <CoreClientContext.Provider value={client}>{children}</CoreClientContext.Provider>;
}

/** The client of the nearest provider, else the page's selected client. */
export function useCoreClient(): CoreClient {
  return useContext(CoreClientContext) ?? coreClient();
}
