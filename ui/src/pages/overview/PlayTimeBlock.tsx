import { useMemo } from "react";
import { type SteamGame } from "@/api";
import { formatHours } from "@/shared";
import { Figure, InsightPanel, type BlockState, type OpenGame } from "./InsightPanel";
import { playTime, TOP_PLAYED } from "./insights";
import { RankedGames } from "./RankedGames";

/** A game's play time in hours, the length of its bar. */
const hoursPlayed = (game: SteamGame) => (game.playtimeMinutes ?? 0) / 60;

export const NO_GAMES = "本机 Steam 库里没有游戏";

function PlayTimeContent({ games, onOpen }: { games: readonly SteamGame[]; onOpen: OpenGame }) {
  const figures = useMemo(() => playTime(games), [games]);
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
      <RankedGames
        games={figures.top}
        amount={hoursPlayed}
        amountText={(game) => formatHours(game.playtimeMinutes)}
        summary={`游玩时长最多的 ${figures.top.length} 款游戏，按小时排列的条形图；下面的列表写有同样的数字`}
        listLabel={`游玩时长前 ${TOP_PLAYED}`}
        onOpen={onOpen}
      />
    </div>
  );
}

/** "时间花在哪": total play time and the most played games. */
export function PlayTimeBlock({ games, base, onOpen }: { games: readonly SteamGame[] | null; base: BlockState | null; onOpen: OpenGame }) {
  let state: BlockState;
  if (base) state = base;
  else if (!games || games.length === 0) state = { kind: "empty", why: NO_GAMES };
  else if (!games.some((game) => (game.playtimeMinutes ?? 0) > 0))
    state = { kind: "empty", why: "库里的游戏都没有游玩时长：时长来自这台电脑上最近登录的 Steam 账号，这个账号还没有记录。" };
  else state = { kind: "ready", content: <PlayTimeContent games={games} onOpen={onOpen} /> };
  return <InsightPanel title="时间花在哪" state={state} />;
}
