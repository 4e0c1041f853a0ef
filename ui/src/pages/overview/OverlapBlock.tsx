import { useMemo } from "react";
import { launcherLabel, type PlatformGame, type SteamGame } from "@/api";
import { countByLauncher, percentOf, platformLabel } from "@/shared";
import { fallbackLabel } from "@/features/gameDialog";
import { Badge } from "@/app";
import { BarChart } from "./BarChart";
import { GameButton, InsightPanel, type BlockState, type OpenGame } from "./InsightPanel";
import { indexByAppid, platformOverlap } from "./insights";

function OverlapContent({
  entries,
  games,
  onOpen,
}: {
  entries: readonly PlatformGame[];
  games: readonly SteamGame[];
  onOpen: OpenGame;
}) {
  const figures = useMemo(() => platformOverlap(entries, indexByAppid(games)), [entries, games]);
  const labels = useMemo(() => figures.stores.map((store) => platformLabel(store.source)), [figures]);
  const onSteam = useMemo(() => figures.stores.map((store) => store.onSteam), [figures]);
  const launchers = useMemo(() => countByLauncher(entries), [entries]);
  return (
    <div className="flex flex-col gap-4">
      <BarChart
        horizontal
        labels={labels}
        values={onSteam}
        valueLabel={(value, index) => `${value} / ${figures.stores[index].entries}`}
        summary="每个平台的条目中也在 Steam 库里的数量的条形图；下面的表格写有同样的数字"
        height={figures.stores.length * 26 + 24}
      />
      <table className="w-full text-sm">
        <thead>
          <tr className="text-left text-xs text-ink-faint">
            <th className="py-1 font-normal">平台</th>
            <th className="py-1 text-right font-normal">条目</th>
            <th className="py-1 text-right font-normal">也在 Steam 库</th>
            <th className="py-1 text-right font-normal">占比</th>
          </tr>
        </thead>
        <tbody>
          {figures.stores.map((store) => {
            const share = percentOf(store.onSteam, store.entries);
            return (
              <tr key={store.source} className="border-t">
                <td className="py-1 text-ink">{platformLabel(store.source)}</td>
                <td className="py-1 text-right tabular-nums">{store.entries}</td>
                <td className="py-1 text-right tabular-nums">{store.onSteam}</td>
                <td className="py-1 text-right tabular-nums">{share === null ? "—" : `${share}%`}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
      {launchers.length > 0 ? (
        <table className="w-full text-sm" aria-label="本机启动器">
          <thead>
            <tr className="text-left text-xs text-ink-faint">
              <th className="py-1 font-normal">本机启动器</th>
              <th className="py-1 text-right font-normal">已安装</th>
              <th className="py-1 text-right font-normal">游玩时间</th>
            </tr>
          </thead>
          <tbody>
            {launchers.map(({ launcher, count, playtimeMinutes }) => (
              <tr key={launcher} className="border-t">
                <td className="py-1 text-ink">{launcherLabel(launcher)}</td>
                <td className="py-1 text-right tabular-nums">{count}</td>
                <td className="py-1 text-right tabular-nums">
                  {playtimeMinutes > 0 ? `${(playtimeMinutes / 60).toFixed(1)} 小时` : "—"}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
      <div>
        <h3 className="mb-2 text-sm font-medium text-ink">
          订阅目录里已在 Steam 拥有的游戏（{figures.ownedFromCatalogues.length} 款）
        </h3>
        {figures.ownedFromCatalogues.length === 0 ? (
          <p className="text-sm text-ink-faint">Xbox 与 PlayStation Plus 目录里没有你已在 Steam 拥有的游戏。</p>
        ) : (
          <ul aria-label="订阅目录里已在 Steam 拥有的游戏" className="flex flex-col gap-1 text-sm">
            {figures.ownedFromCatalogues.map((entry) => (
              <li key={entry.game.appid} className="flex min-w-0 items-center gap-2">
                <GameButton game={entry.game} onOpen={onOpen}>
                  {entry.game.name === null && entry.title !== "" ? entry.title : fallbackLabel(entry.game)}
                </GameButton>
                <Badge>{platformLabel(entry.source)}</Badge>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}

/** The block's state once the platform entries have arrived. */
export function overlapState(entries: readonly PlatformGame[], games: readonly SteamGame[], onOpen: OpenGame): BlockState {
  if (entries.length === 0) {
    return { kind: "empty", why: "没有找到其他平台的游戏（Epic、Xbox、PlayStation Plus、GOG 或导入的库文件）。" };
  }
  return { kind: "ready", content: <OverlapContent entries={entries} games={games} onOpen={onOpen} /> };
}

/** "多平台重合": what the other stores share with the Steam library. */
export function OverlapBlock({ state }: { state: BlockState }) {
  return <InsightPanel title="多平台重合" state={state} />;
}
