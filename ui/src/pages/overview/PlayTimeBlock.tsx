import { useMemo } from "react";
import { formatHours, type SteamGame } from "@/core";
import { fallbackLabel } from "@/features/gameDialog";
import { BarChart } from "./BarChart";
import { Figure, GameButton, InsightPanel, type BlockState, type OpenGame } from "./InsightPanel";
import { playTime, TOP_PLAYED } from "./insights";

export const NO_GAMES = "本机 Steam 库里没有游戏";

function PlayTimeContent({ games, onOpen }: { games: readonly SteamGame[]; onOpen: OpenGame }) {
  const figures = useMemo(() => playTime(games), [games]);
  const labels = useMemo(() => figures.top.map(fallbackLabel), [figures]);
  const hours = useMemo(() => figures.top.map((game) => (game.playtimeMinutes ?? 0) / 60), [figures]);
  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap gap-8">
        <Figure label="总游玩时长" value={formatHours(figures.totalMinutes)} />
        <Figure
          label="玩过的游戏"
          value={`${figures.playedCount} 款`}
          note={figures.unknownCount > 0 ? `另有 ${figures.unknownCount} 款没有时长记录` : undefined}
        />
      </div>
      <BarChart
        horizontal
        labels={labels}
        values={hours}
        valueLabel={(_, index) => formatHours(figures.top[index].playtimeMinutes)}
        summary={`游玩时长最多的 ${figures.top.length} 款游戏，按小时排列的条形图；下面的列表写有同样的数字`}
        height={figures.top.length * 26 + 24}
        onSelect={(index) => onOpen(figures.top[index])}
      />
      <ol aria-label={`游玩时长前 ${TOP_PLAYED}`} className="grid grid-cols-1 gap-x-6 gap-y-1 text-sm sm:grid-cols-2 lg:grid-cols-3">
        {figures.top.map((game, index) => (
          <li key={game.appid} className="flex min-w-0 items-baseline gap-2">
            <span className="w-6 shrink-0 text-right text-xs text-ink-faint tabular-nums">{index + 1}.</span>
            <GameButton game={game} onOpen={onOpen} />
            <span className="ml-auto shrink-0 text-xs text-ink-dim tabular-nums">{formatHours(game.playtimeMinutes)}</span>
          </li>
        ))}
      </ol>
    </div>
  );
}

/** "时间花在哪": total play time and the most played games. */
export function PlayTimeBlock({ games, base, onOpen }: { games: readonly SteamGame[] | null; base: BlockState | null; onOpen: OpenGame }) {
  let state: BlockState;
  if (base) state = base;
  else if (!games || games.length === 0) state = { kind: "empty", why: NO_GAMES };
  else if (!games.some((game) => (game.playtimeMinutes ?? 0) > 0))
    state = { kind: "empty", why: "库里的游戏都没有游玩时长：时长来自最近登录账号的 localconfig.vdf，这个账号还没有记录。" };
  else state = { kind: "ready", content: <PlayTimeContent games={games} onOpen={onOpen} /> };
  return <InsightPanel title="时间花在哪" state={state} />;
}
