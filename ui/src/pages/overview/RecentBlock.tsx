import { useMemo, useState } from "react";
import type { SteamGame } from "@/api";
import { BarChart } from "./BarChart";
import { GameButton, InsightPanel, type BlockState, type OpenGame } from "./InsightPanel";
import { ACTIVITY_MONTHS, monthlyActivity, type MonthActivity } from "./insights";
import { NO_GAMES } from "./PlayTimeBlock";

const monthName = (month: MonthActivity) => `${month.year}年${month.month}月`;

function RecentContent({ months, onOpen }: { months: MonthActivity[]; onOpen: OpenGame }) {
  const latest = useMemo(() => {
    for (let i = months.length - 1; i >= 0; i--) if (months[i].games.length > 0) return i;
    return months.length - 1;
  }, [months]);
  const [chosen, setChosen] = useState<number | null>(null);
  const selected = chosen ?? latest;
  const labels = useMemo(() => months.map((month) => `${month.year % 100}年${month.month}月`), [months]);
  const counts = useMemo(() => months.map((month) => month.games.length), [months]);
  const total = counts.reduce((sum, count) => sum + count, 0);
  const month = months[selected];
  return (
    <div className="flex flex-col gap-4">
      <p className="text-sm text-ink-dim">
        近 {ACTIVITY_MONTHS} 个月里最后一次玩的游戏共 <span className="font-semibold text-ink">{total}</span> 款，按月份计。
      </p>
      <BarChart
        labels={labels}
        values={counts}
        valueLabel={(count) => (count > 0 ? String(count) : "")}
        summary={`近 ${ACTIVITY_MONTHS} 个月每月最后一次游玩的游戏数的柱状图；用下面的月份选择查看每月的游戏`}
        height={180}
        labelEvery={3}
        selectedIndex={selected}
        onSelect={setChosen}
      />
      <label className="flex items-center gap-2 text-sm text-ink-dim">
        月份
        <select
          className="rounded-md border bg-panel-2 px-2 py-1 text-sm text-ink"
          value={selected}
          onChange={(event) => setChosen(Number(event.target.value))}
        >
          {months
            .map((entry, index) => (
              <option key={entry.key} value={index}>
                {monthName(entry)}（{entry.games.length} 款）
              </option>
            ))
            .reverse()}
        </select>
      </label>
      {month.games.length === 0 ? (
        <p className="text-sm text-ink-faint">{monthName(month)}没有最后一次游玩的游戏。</p>
      ) : (
        <ul aria-label={`${monthName(month)}玩过的游戏`} className="flex flex-wrap gap-x-4 gap-y-1 text-sm">
          {month.games.map((game) => (
            <li key={game.appid} className="min-w-0">
              <GameButton game={game} onOpen={onOpen} />
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

/** "最近在玩": games by the month of their last play over the last 24 months. */
export function RecentBlock({
  games,
  base,
  now,
  onOpen,
}: {
  games: readonly SteamGame[] | null;
  base: BlockState | null;
  now: Date;
  onOpen: OpenGame;
}) {
  const months = useMemo(() => (games ? monthlyActivity(games, now) : []), [games, now]);
  let state: BlockState;
  if (base) state = base;
  else if (!games || games.length === 0) state = { kind: "empty", why: NO_GAMES };
  else if (months.every((month) => month.games.length === 0))
    state = {
      kind: "empty",
      why: `近 ${ACTIVITY_MONTHS} 个月没有游玩记录：最近游玩时间来自这台电脑上最近登录的 Steam 账号的记录。`,
    };
  else state = { kind: "ready", content: <RecentContent months={months} onOpen={onOpen} /> };
  return <InsightPanel title="最近在玩" state={state} />;
}
