import { startTransition, useEffect, useLayoutEffect, useRef, useState, type ChangeEvent, type ReactNode } from "react";
import { Search } from "lucide-react";
import { useUiStore } from "@/app";
import type { WallSort } from "./libraryView";

const SORTS: readonly (readonly [WallSort, string])[] = [
  ["playtime", "按时长"],
  ["name", "按名称"],
  ["lastPlayed", "最近玩过"],
  ["size", "按大小"],
  ["install", "按安装状态"],
];

const SEARCH_LABEL = "搜索游戏名或 appid";

export interface SearchFieldProps {
  /** The committed search (from the address). */
  value: string;
  onCommit: (text: string) => void;
}

function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName);
}

/**
 * Runs `run` in a task after the browser's next frame, so that work started
 * there never holds that frame up; a page that draws no frames (a hidden
 * window) runs it after 100 ms all the same. Returns a function that cancels.
 */
function afterNextFrame(run: () => void): () => void {
  let done = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const fire = () => {
    if (done) return;
    cancel();
    run();
  };
  const frame = typeof requestAnimationFrame === "function" ? requestAnimationFrame(() => (timer = setTimeout(fire, 0))) : null;
  const fallback = setTimeout(fire, 100);
  function cancel() {
    done = true;
    if (frame !== null) cancelAnimationFrame(frame);
    if (timer !== null) clearTimeout(timer);
    clearTimeout(fallback);
  }
  return cancel;
}

/**
 * The search box. What is typed shows at once: a keystroke renders only this
 * field, and the search is committed (to the address, and from there to the
 * wall's filter) after the frame that shows it, the latest text once for
 * several quick keys. The wall is filtered only with text the user has
 * chosen: while an input method composes (pinyin letters before a character
 * is picked) nothing is committed. "/" anywhere on the page, outside other
 * fields and dialogs, puts the focus here.
 */
export function SearchField({ value, onCommit }: SearchFieldProps) {
  const [draft, setDraft] = useState(value);
  const composing = useRef(false);
  const inputRef = useRef<HTMLInputElement>(null);
  // Texts committed from here whose return through the address is still
  // awaited: they come back in order, perhaps after newer typing, and must
  // not overwrite it.
  const echoes = useRef<string[]>([]);
  // The text waiting for the next frame to be committed, and how to cancel that.
  const pending = useRef<{ text: string; cancel: () => void } | null>(null);
  const commitTo = useRef(onCommit);
  useEffect(() => {
    commitTo.current = onCommit;
  }, [onCommit]);

  // A change from outside (Back, "清除筛选") replaces what is shown, and
  // what was typed but not yet committed is dropped; the return of a text
  // committed from here changes nothing. Before the browser paints, so that
  // the replaced text never shows.
  useLayoutEffect(() => {
    const echo = echoes.current.indexOf(value);
    if (echo !== -1) {
      echoes.current.splice(0, echo + 1);
      return;
    }
    echoes.current = [];
    pending.current?.cancel();
    pending.current = null;
    if (!composing.current) setDraft(value);
  }, [value]);

  function commitSoon(text: string) {
    if (pending.current !== null) {
      pending.current.text = text;
      return;
    }
    const cancel = afterNextFrame(() => {
      const latest = pending.current;
      pending.current = null;
      if (latest === null) return;
      echoes.current.push(latest.text);
      // The wall's new filter renders at a priority that typing interrupts.
      startTransition(() => commitTo.current(latest.text));
    });
    pending.current = { text, cancel };
  }

  useEffect(() => () => pending.current?.cancel(), []);

  useEffect(() => {
    function onKeyDown(event: KeyboardEvent) {
      if (event.key !== "/" || event.ctrlKey || event.metaKey || event.altKey) return;
      if (isTypingTarget(event.target)) return;
      if (document.querySelector('[role="dialog"], [role="menu"]')) return;
      event.preventDefault();
      inputRef.current?.focus();
      inputRef.current?.select();
    }
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  function onChange(event: ChangeEvent<HTMLInputElement>) {
    const text = event.target.value;
    setDraft(text);
    const nativeComposing = (event.nativeEvent as InputEvent).isComposing === true;
    if (!composing.current && !nativeComposing) commitSoon(text);
  }

  return (
    <label className="relative min-w-[220px] max-w-[420px] flex-1">
      <Search
        size={16}
        aria-hidden="true"
        className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-ink-faint"
      />
      <input
        ref={inputRef}
        type="search"
        // Game names and pinyin are not words of a dictionary: no spelling
        // marks under "aierdeng", no form history over the wall.
        spellCheck={false}
        autoComplete="off"
        value={draft}
        onChange={onChange}
        onCompositionStart={() => {
          composing.current = true;
        }}
        onCompositionEnd={(event) => {
          composing.current = false;
          commitSoon(event.currentTarget.value);
        }}
        placeholder={SEARCH_LABEL}
        aria-label={SEARCH_LABEL}
        aria-keyshortcuts="/"
        className="w-full rounded-md border border-line bg-panel py-2 pl-8 pr-3 text-base text-ink outline-hidden placeholder:text-ink-faint focus:border-acc-line focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-acc"
      />
    </label>
  );
}

function Check({ checked, onChange, title, children }: { checked: boolean; onChange: (on: boolean) => void; title?: string; children: ReactNode }) {
  return (
    <label className="flex items-center gap-2 text-sm text-ink-dim" title={title}>
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} className="accent-acc" />
      {children}
    </label>
  );
}

export interface WallToolbarProps {
  search: string;
  onSearch: (text: string) => void;
  installedOnly: boolean;
  onInstalledOnly: (on: boolean) => void;
  gamesOnly: boolean;
  onGamesOnly: (on: boolean) => void;
  sort: WallSort;
  onSort: (sort: WallSort) => void;
  /** The number of games shown. */
  count: number;
  /** More controls at the end of the row (a view's own). */
  children?: ReactNode;
}

/** Search, filters, sort and the count above the wall. */
export function WallToolbar(props: WallToolbarProps) {
  const chineseNames = useUiStore((state) => state.chineseNames);
  const setChineseNames = useUiStore((state) => state.setChineseNames);
  return (
    <div className="flex flex-wrap items-center gap-3 border-b border-line px-6 py-3">
      <SearchField value={props.search} onCommit={props.onSearch} />
      <Check checked={props.installedOnly} onChange={props.onInstalledOnly}>
        只看已安装
      </Check>
      <Check checked={props.gamesOnly} onChange={props.onGamesOnly} title="类型为游戏（或未知）的条目；工具、原声、软件等不算">
        只看游戏
      </Check>
      <Check checked={chineseNames} onChange={setChineseNames} title="卡片显示中文名；搜索总会查中文名和拼音">
        中文名
      </Check>
      <div className="flex items-center gap-1" role="group" aria-label="排序">
        {SORTS.map(([key, label]) => (
          <button
            key={key}
            type="button"
            aria-pressed={props.sort === key}
            onClick={() => props.onSort(key)}
            className={`rounded-md px-2 py-1 text-xs ${
              props.sort === key ? "bg-acc-soft text-acc" : "text-ink-faint hover:bg-panel-2"
            }`}
          >
            {label}
          </button>
        ))}
      </div>
      {props.children}
      <div className="ml-auto flex items-center">
        <span className="pr-3 text-2xs text-ink-faint">右键封面看成就 / 徽章</span>
        <span className="text-sm text-ink-faint" data-testid="wall-count">
          {props.count} 款
        </span>
      </div>
    </div>
  );
}
