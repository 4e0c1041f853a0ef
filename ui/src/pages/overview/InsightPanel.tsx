import type { ReactNode } from "react";
import type { SteamGame } from "@/api";
import { fallbackLabel } from "@/features/gameDialog";
import { EmptyState, ErrorState, Panel, Spinner, useUiStore } from "@/app";

/** What a block shows: its data, or why it has none yet. */
export type BlockState =
  | { kind: "loading"; label?: string }
  | { kind: "error"; detail: string; onRetry: () => void }
  | { kind: "empty"; why: string }
  | { kind: "ready"; content: ReactNode };

/** One block of the Overview below the first screen, titled, in its state. */
export function InsightPanel({ title, state }: { title: string; state: BlockState }) {
  let body: ReactNode;
  switch (state.kind) {
    case "loading":
      body = <Spinner label={state.label} />;
      break;
    case "error":
      body = <ErrorState detail={state.detail} onRetry={state.onRetry} />;
      break;
    case "empty":
      body = <EmptyState title="没有数据" hint={state.why} />;
      break;
    case "ready":
      body = state.content;
      break;
  }
  return (
    <section aria-label={title}>
      <Panel className="p-5">
        <h2 className="mb-3 text-lg font-medium text-ink">{title}</h2>
        {body}
      </Panel>
    </section>
  );
}

export type OpenGame = (game: SteamGame) => void;

/** A game's name that opens its dialog. */
export function GameButton({ game, onOpen, children }: { game: SteamGame; onOpen: OpenGame; children?: ReactNode }) {
  const chineseNames = useUiStore((state) => state.chineseNames);
  return (
    <button
      type="button"
      className="min-w-0 cursor-pointer truncate rounded-sm text-left text-ink hover:text-acc hover:underline"
      onClick={() => onOpen(game)}
    >
      {children ?? fallbackLabel(game, chineseNames)}
    </button>
  );
}

/** A figure with its caption, for the line of totals above a chart. */
export function Figure({ label, value, note }: { label: string; value: ReactNode; note?: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <span className="text-xs text-ink-dim">{label}</span>
      <span className="text-xl font-semibold text-ink tabular-nums">{value}</span>
      {note ? <span className="text-2xs text-ink-faint">{note}</span> : null}
    </div>
  );
}

/** The usual states of a block fed by one query. */
export function queryState<T>(
  query: { isPending: boolean; isError: boolean; error: unknown; data: T | undefined; refetch: () => unknown },
  errorText: (error: unknown) => string,
  ready: (data: T) => BlockState,
  loadingLabel?: string,
): BlockState {
  if (query.isPending) return { kind: "loading", label: loadingLabel };
  if (query.isError) return { kind: "error", detail: errorText(query.error), onRetry: () => void query.refetch() };
  return ready(query.data as T);
}
