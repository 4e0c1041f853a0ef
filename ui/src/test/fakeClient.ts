import { vi } from "vitest";
import type { CoreClient } from "@/core/client";

/** A client whose every operation is a vi.fn answering a failure unless overridden. */
export function fakeClient(overrides: Partial<CoreClient> = {}): { [K in keyof CoreClient]: CoreClient[K] & ReturnType<typeof vi.fn> } {
  const unavailable = async () => ({ ok: false as const, error: { code: "invoke_failed", detail: "not set up" } });
  const client: CoreClient = {
    coreInfo: unavailable,
    steamRoot: unavailable,
    collections: unavailable,
    library: unavailable,
    achievements: unavailable,
    achievementOverview: unavailable,
    badges: unavailable,
    steamNames: async () => ({}),
    platforms: unavailable,
    launchGame: unavailable,
    librarySources: unavailable,
    steamAccounts: unavailable,
    screenshots: unavailable,
    storage: unavailable,
    settings: unavailable,
    updateSettings: unavailable,
    ...overrides,
  };
  return Object.fromEntries(Object.entries(client).map(([key, fn]) => [key, vi.fn(fn)])) as never;
}

/** A promise with its resolve function, for answers a test releases itself. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}
