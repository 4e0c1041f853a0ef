// View state kept in the address's query string, so that reloading, Back and
// coming back to a page show what the user left. A page describes its state
// as a schema: one field per parameter, each with a default that is never
// written out, so that a page without choices has a bare address. Pages that
// build on another page's view spread its fields into their own schema.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from "react";
import { useLocation, useNavigate } from "react-router";

/** One query parameter: how it is read (missing or malformed gives the default) and written. */
export interface SearchField<T> {
  readonly defaultValue: T;
  parse(raw: string): T | undefined;
  format(value: T): string;
  /** Not restored when the page is entered again from the sidebar (an open dialog). */
  readonly transient?: boolean;
}

export type SearchSchema<S> = { readonly [K in keyof S]: SearchField<S[K]> };

/** Free text; the default is the empty text. */
export function textField(defaultValue = ""): SearchField<string> {
  return { defaultValue, parse: (raw) => raw, format: (value) => value };
}

/** A switch written "1" or "0". */
export function flagField(defaultValue: boolean): SearchField<boolean> {
  return {
    defaultValue,
    parse: (raw) => (raw === "1" ? true : raw === "0" ? false : undefined),
    format: (value) => (value ? "1" : "0"),
  };
}

/** One of a fixed set of words; anything else reads as the default. */
export function choiceField<T extends string>(choices: readonly T[], defaultValue: T): SearchField<T> {
  return {
    defaultValue,
    parse: (raw) => (choices.includes(raw as T) ? (raw as T) : undefined),
    format: (value) => value,
  };
}

/** A positive whole number (an appid), or null when absent. */
export function idField(): SearchField<number | null> {
  return {
    defaultValue: null,
    parse: (raw) => (/^[1-9][0-9]{0,9}$/.test(raw) ? Number(raw) : undefined),
    format: (value) => (value === null ? "" : String(value)),
  };
}

/** The same field, left out of what the sidebar link brings back. */
export function transient<T>(field: SearchField<T>): SearchField<T> {
  return { ...field, transient: true };
}

// The last query string of each page without its transient fields, for the
// sidebar's links: leaving a page and coming back shows it as it was left.
// Kept for the life of the page (a reload starts from the address itself).
const remembered = new Map<string, string>();

/** The query string to enter `pathname` with: what the page had when it was left. */
export function rememberedSearch(pathname: string): string {
  return remembered.get(pathname) ?? "";
}

function remember<S>(schema: SearchSchema<S>, pathname: string, search: string): void {
  const params = new URLSearchParams(search);
  for (const key of Object.keys(schema)) {
    if (schema[key as keyof S].transient === true) params.delete(key);
  }
  const text = params.toString();
  remembered.set(pathname, text === "" ? "" : `?${text}`);
}

function sameValue<T>(field: SearchField<T>, a: T, b: T): boolean {
  return a === b || field.format(a) === field.format(b);
}

/** The schema's values read from a query string. */
export function readSearch<S>(schema: SearchSchema<S>, search: string): S {
  const params = new URLSearchParams(search);
  const state = {} as S;
  for (const key of Object.keys(schema) as (keyof S & string)[]) {
    const field = schema[key];
    const raw = params.get(key);
    const parsed = raw === null ? undefined : field.parse(raw);
    state[key] = parsed === undefined ? field.defaultValue : parsed;
  }
  return state;
}

/**
 * The query string (with its "?", or empty) for `state`, keeping parameters
 * the schema does not know (another page's, or a later version's) as they were.
 */
export function writeSearch<S>(schema: SearchSchema<S>, state: S, previous = ""): string {
  const params = new URLSearchParams(previous);
  for (const key of Object.keys(schema) as (keyof S & string)[]) {
    const field = schema[key];
    if (sameValue(field, state[key], field.defaultValue)) params.delete(key);
    else params.set(key, field.format(state[key]));
  }
  const text = params.toString();
  return text === "" ? "" : `?${text}`;
}

export interface SearchUpdateOptions {
  /** A new history entry (Back returns to the state before), instead of replacing the current one. */
  push?: boolean;
  /** Kept with the history entry (react-router's location state). */
  state?: unknown;
}

/**
 * The page's view state from the address and a function that changes part of
 * it. Changes replace the current history entry unless `push` is asked for.
 */
export function useSearchState<S>(schema: SearchSchema<S>) {
  const location = useLocation();
  const navigate = useNavigate();
  const state = useMemo(() => readSearch(schema, location.search), [schema, location.search]);
  // Several updates may run before the page renders again (a click that
  // closes the menu and opens the dialog): each builds on the one before.
  const latest = useRef(location.search);
  useLayoutEffect(() => {
    latest.current = location.search;
  }, [location.search]);
  // Going Back is asynchronous: until the browser has moved to the earlier
  // entry, a change would land on the entry being left and be lost with it
  // (typing right after closing a dialog). Such changes wait here and are
  // applied to the entry Back arrives at.
  const goingBack = useRef(false);
  const waiting = useRef<Partial<S> | null>(null);
  useEffect(() => remember(schema, location.pathname, location.search), [schema, location.pathname, location.search]);
  const update = useCallback(
    (patch: Partial<S>, options: SearchUpdateOptions = {}) => {
      if (goingBack.current) {
        waiting.current = { ...waiting.current, ...patch };
        return;
      }
      const previous = latest.current;
      const next = writeSearch(schema, { ...readSearch(schema, previous), ...patch }, previous);
      if (next === previous && options.push !== true) return;
      latest.current = next;
      navigate({ pathname: location.pathname, search: next }, { replace: options.push !== true, state: options.state });
    },
    [schema, navigate, location.pathname],
  );
  /** Back to the previous history entry; changes made meanwhile apply there. */
  const back = useCallback(() => {
    goingBack.current = true;
    void navigate(-1);
  }, [navigate]);
  useEffect(() => {
    if (!goingBack.current) return;
    goingBack.current = false;
    const patch = waiting.current;
    waiting.current = null;
    if (patch !== null) update(patch);
  }, [location.key, update]);
  return { state, update, back, entryState: location.state as unknown };
}
