import { useMemo } from "react";
import { type SteamGame } from "@/api";
import { formatSize } from "@/shared";
import { Figure, InsightPanel, type BlockState, type OpenGame } from "./InsightPanel";
import { diskUsage } from "./insights";
import { RankedGames } from "./RankedGames";

const GIB = 1024 ** 3;

/** A game's size in GiB, the length of its bar. */
const gibOnDisk = (game: SteamGame) => (game.sizeOnDisk ?? 0) / GIB;

function DiskContent({ games, onOpen }: { games: readonly SteamGame[]; onOpen: OpenGame }) {
  const figures = useMemo(() => diskUsage(games), [games]);
  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap gap-8">
        <Figure label="已安装游戏占用" value={formatSize(figures.totalBytes)} />
        <Figure
          label="已安装"
          value={`${figures.installed} 款`}
          note={
            figures.withoutSize > 0
              ? `只计游戏，不含工具和隐藏的游戏；其中 ${figures.withoutSize} 款没有大小记录，未计入占用`
              : "只计游戏，不含工具和隐藏的游戏"
          }
        />
      </div>
      <RankedGames
        games={figures.largest}
        amount={gibOnDisk}
        amountText={(game) => formatSize(game.sizeOnDisk)}
        summary={`占用最大的 ${figures.largest.length} 款已安装游戏的条形图；下面的列表写有同样的数字`}
        listLabel="占用最大的游戏"
        onOpen={onOpen}
      />
    </div>
  );
}

/** "磁盘占用": the installed games' size and the largest of them. */
export function DiskBlock({ games, base, onOpen }: { games: readonly SteamGame[] | null; base: BlockState | null; onOpen: OpenGame }) {
  const installed = games ? games.filter((game) => game.installed === true) : [];
  let state: BlockState;
  if (base) state = base;
  else if (installed.length === 0) state = { kind: "empty", why: "本机没有已安装的 Steam 游戏。" };
  else if (!installed.some((game) => (game.sizeOnDisk ?? 0) > 0))
    state = {
      kind: "empty",
      why: `已安装的 ${installed.length} 款游戏都没有大小记录（安装清单里没有 SizeOnDisk，或为 0）。`,
    };
  else state = { kind: "ready", content: <DiskContent games={games ?? []} onOpen={onOpen} /> };
  return <InsightPanel title="磁盘占用" state={state} />;
}
