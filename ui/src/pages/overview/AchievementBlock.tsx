import { useMemo } from "react";
import type { AchievementOverview, SteamGame } from "@/api";
import { MissingValue } from "@/app";
import { Figure, GameButton, InsightPanel, type BlockState, type OpenGame } from "./InsightPanel";
import { achievementProgress, CLOSE_TO_DONE, indexByAppid } from "./insights";

function ProgressBar({ percent, label }: { percent: number; label: string }) {
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent}
      className="h-1.5 w-full overflow-hidden rounded-full bg-bg-2"
    >
      <div className="h-full rounded-full bg-acc" style={{ width: `${percent}%` }} />
    </div>
  );
}

function AchievementContent({
  overview,
  games,
  onOpen,
}: {
  overview: AchievementOverview;
  games: readonly SteamGame[];
  onOpen: OpenGame;
}) {
  const figures = useMemo(() => achievementProgress(overview, indexByAppid(games)), [overview, games]);
  const known = figures.unlocked + figures.locked;
  const threshold = Math.round(CLOSE_TO_DONE * 100);
  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap gap-8">
        <Figure
          label="解锁进度"
          value={figures.percent === null ? <MissingValue /> : `${figures.percent}%`}
          note={`${figures.unlocked} / ${known} 个（已知状态）`}
        />
        <Figure label="全成就" value={`${figures.completed} 款`} note={`共 ${figures.games} 款有成就记录`} />
        <Figure label="状态未知" value={`${figures.unknown} 个`} note="单列，不计入进度" />
      </div>
      {figures.percent !== null && <ProgressBar percent={figures.percent} label="全部游戏的成就解锁进度" />}
      {figures.unreadable > 0 && (
        <p className="text-2xs text-ink-faint">另有 {figures.unreadable} 份成就记录读不了，已跳过。</p>
      )}
      <div>
        <h3 className="mb-2 text-sm font-medium text-ink">离全成就最近（≥ {threshold}%，未满 100%）</h3>
        {figures.closest.length === 0 ? (
          <p className="text-sm text-ink-faint">没有解锁到 {threshold}% 以上又没全解锁的游戏。</p>
        ) : (
          <ol aria-label="离全成就最近的游戏" className="flex flex-col gap-2">
            {figures.closest.map((entry) => (
              <li key={entry.game.appid} className="flex flex-col gap-1 text-sm">
                <div className="flex min-w-0 items-baseline gap-2">
                  <GameButton game={entry.game} onOpen={onOpen} />
                  <span className="ml-auto shrink-0 text-xs text-ink-dim tabular-nums">
                    {entry.unlocked} / {entry.known} · {entry.percent}% · 还差 {entry.remaining} 个
                  </span>
                </div>
                <ProgressBar percent={entry.percent} label={`成就进度 ${entry.percent}%`} />
              </li>
            ))}
          </ol>
        )}
      </div>
    </div>
  );
}

/** "成就进度": achievements over every game with a local achievement cache. */
export function AchievementBlock({ state }: { state: BlockState }) {
  return <InsightPanel title="成就进度" state={state} />;
}

/** The block's state once the overview has arrived. */
export function achievementState(overview: AchievementOverview, games: readonly SteamGame[], onOpen: OpenGame): BlockState {
  if (overview.apps.length === 0) {
    return {
      kind: "empty",
      why:
        overview.unreadable > 0
          ? `本机有 ${overview.unreadable} 份成就记录，但都读不了。`
          : "这台电脑的 Steam 里还没有成就记录：在 Steam 里启动游戏或打开它的成就页后才会有。",
    };
  }
  return { kind: "ready", content: <AchievementContent overview={overview} games={games} onOpen={onOpen} /> };
}
