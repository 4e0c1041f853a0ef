import { useMemo } from "react";
import type { SteamGame } from "@/api";
import { fallbackLabel } from "@/features/gameDialog";
import { useUiStore } from "@/app";
import { BarChart } from "./BarChart";
import { GameButton, type OpenGame } from "./InsightPanel";

export interface RankedGamesProps {
  /** Largest first. */
  games: SteamGame[];
  /** The figure the bars are drawn to. */
  amount: (game: SteamGame) => number;
  /** The figure as written beside the bar and in the list. */
  amountText: (game: SteamGame) => string;
  summary: string;
  listLabel: string;
  onOpen: OpenGame;
}

/** A bar chart of ranked games and, below it, the same games as a list that opens their dialogs. */
export function RankedGames({ games, amount, amountText, summary, listLabel, onOpen }: RankedGamesProps) {
  const chineseNames = useUiStore((state) => state.chineseNames);
  const labels = useMemo(() => games.map((game) => fallbackLabel(game, chineseNames)), [games, chineseNames]);
  // `amount` is a module-level function in every caller, so the chart is
  // redrawn only for other games.
  const values = useMemo(() => games.map(amount), [games, amount]);
  return (
    <>
      <BarChart
        horizontal
        labels={labels}
        values={values}
        valueLabel={(_, index) => amountText(games[index])}
        summary={summary}
        height={games.length * 26 + 24}
        onSelect={(index) => onOpen(games[index])}
      />
      <ol aria-label={listLabel} className="grid grid-cols-1 gap-x-6 gap-y-1 text-sm sm:grid-cols-2 lg:grid-cols-3">
        {games.map((game, index) => (
          <li key={game.appid} className="flex min-w-0 items-baseline gap-2">
            <span className="w-6 shrink-0 text-right text-xs text-ink-faint tabular-nums">{index + 1}.</span>
            <GameButton game={game} onOpen={onOpen} />
            <span className="ml-auto shrink-0 text-xs text-ink-dim tabular-nums">{amountText(game)}</span>
          </li>
        ))}
      </ol>
    </>
  );
}
