import { vi } from "vitest";
import { commandNames } from "@/api/commands";
import type { CoreClient } from "@/api/client";

type FakeClient = { [K in keyof CoreClient]: CoreClient[K] & ReturnType<typeof vi.fn> };

/** A client whose every call (one per command of the list) is a vi.fn answering a failure unless overridden. */
export function fakeClient(overrides: Partial<CoreClient> = {}): FakeClient {
  const unavailable = async () => ({ ok: false as const, error: { code: "invoke_failed", detail: "not set up" } });
  const client: Record<string, unknown> = Object.fromEntries(commandNames.map((name) => [name, unavailable]));
  client.steam_names = async () => ({ ok: true as const, data: {} });
  Object.assign(client, overrides);
  return Object.fromEntries(Object.entries(client).map(([key, fn]) => [key, vi.fn(fn as () => unknown)])) as never;
}

/** A promise with its resolve function, for answers a test releases itself. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}
