import { afterAll, beforeAll } from "vitest";

// jsdom lays nothing out; give boxes the sizes of an 800 px high window so
// that the virtualized wall draws its first rows.
const layoutStubs: [string, number][] = [
  ["clientHeight", 800],
  ["offsetHeight", 305],
];

/** Gives every box of the file's tests the sizes of an 800 px high window. */
export function stubWindowLayout(): void {
  beforeAll(() => {
    for (const [name, value] of layoutStubs) {
      Object.defineProperty(HTMLElement.prototype, name, { configurable: true, get: () => value });
    }
  });
  afterAll(() => {
    for (const [name] of layoutStubs) delete (HTMLElement.prototype as unknown as Record<string, unknown>)[name];
  });
}
