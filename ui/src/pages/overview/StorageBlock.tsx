import { useMemo } from "react";
import { errorTextOf, type PlatformGame, type SteamGame, type StorageReport } from "@/api";
import { formatSize } from "@/shared";
import { Figure, InsightPanel, type BlockState, type OpenGame } from "./InsightPanel";
import { diskUsage } from "./insights";
import { LauncherFolders } from "./LauncherFolders";
import { RankedGames } from "./RankedGames";
import { StorageFolderRow } from "./StorageFolderRow";

const GIB = 1024 ** 3;

/** A game's size in GiB, the length of its bar. */
const gibOnDisk = (game: SteamGame) => (game.sizeOnDisk ?? 0) / GIB;

/** What the storage command gave: its report, still asking, or why there is none. */
export type StorageAnswer = { kind: "ready"; report: StorageReport } | { kind: "loading" } | { kind: "failed"; error: unknown };

interface FoldersProps {
  answer: StorageAnswer;
  entries: readonly PlatformGame[] | null;
  onOpenFolder: (path: string) => void;
}

function Folders({ answer, entries, onOpenFolder }: FoldersProps) {
  if (answer.kind === "loading") return <p className="text-sm text-ink-faint">读取库文件夹…</p>;
  if (answer.kind === "failed") return <p className="text-sm text-ink-faint">没能读出库文件夹：{errorTextOf(answer.error)}</p>;
  const { folders, notes } = answer.report;
  const launcherFolders = answer.report.launcherFolders ?? [];
  return (
    <div className="flex flex-col gap-4">
      {folders.length > 0 ? (
        <div className="flex flex-col gap-2">
          {/* Named only beside the launchers' list, which always has its heading. */}
          {launcherFolders.length > 0 ? <h3 className="text-sm font-medium text-ink-dim">Steam 库文件夹</h3> : null}
          <ul aria-label="Steam 库文件夹" className="flex flex-col gap-3">
            {folders.map((folder) => (
              <StorageFolderRow key={folder.path} folder={folder} games={folder.games.length} onOpenFolder={onOpenFolder} />
            ))}
          </ul>
        </div>
      ) : null}
      {launcherFolders.length > 0 ? <LauncherFolders folders={launcherFolders} entries={entries} onOpenFolder={onOpenFolder} /> : null}
      {notes.length > 0 ? (
        <ul className="text-xs text-ink-faint" aria-label="说明">
          {notes.map((note) => (
            <li key={note}>{note}</li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

interface StorageContentProps extends FoldersProps {
  /** The counted Steam games; null without a Steam library. */
  games: readonly SteamGame[] | null;
  onOpen: OpenGame;
}

function StorageContent({ games, answer, entries, onOpen, onOpenFolder }: StorageContentProps) {
  const figures = useMemo(() => (games ? diskUsage(games) : null), [games]);
  // Beside the launchers' folders the totals say that they count Steam's games only.
  const withLaunchers = answer.kind === "ready" && (answer.report.launcherFolders?.length ?? 0) > 0;
  return (
    <div className="flex flex-col gap-4">
      <Folders answer={answer} entries={entries} onOpenFolder={onOpenFolder} />
      {figures ? (
        <div className="flex flex-wrap gap-8">
          <Figure label={withLaunchers ? "Steam 已安装游戏占用" : "已安装游戏占用"} value={formatSize(figures.totalBytes)} />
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
      ) : null}
      {figures && figures.largest.length > 0 ? (
        <RankedGames
          games={figures.largest}
          amount={gibOnDisk}
          amountText={(game) => formatSize(game.sizeOnDisk)}
          summary={`占用最大的 ${figures.largest.length} 款已安装游戏的条形图；下面的列表写有同样的数字`}
          listLabel="占用最大的游戏"
          onOpen={onOpen}
        />
      ) : null}
    </div>
  );
}

export interface StorageBlockProps {
  /** The counted Steam games; null while the library loads or without Steam. */
  games: readonly SteamGame[] | null;
  base: BlockState | null;
  storage: StorageAnswer;
  /** The platform entries, for the launcher folders' game titles; null until they are there. */
  entries: readonly PlatformGame[] | null;
  onOpen: OpenGame;
  onOpenFolder: (path: string) => void;
}

/**
 * "存储空间": every Steam library folder with its drive, then the other
 * launchers' install folders, the installed Steam games' sizes and the
 * largest of them.
 */
export function StorageBlock({ games, base, storage, entries, onOpen, onOpenFolder }: StorageBlockProps) {
  const installed = games ? games.filter((game) => game.installed === true) : [];
  const report = storage.kind === "ready" ? storage.report : null;
  const folders = (report?.folders.length ?? 0) + (report?.launcherFolders?.length ?? 0);
  let state: BlockState;
  if (base) state = base;
  else if (installed.length === 0 && folders === 0) state = { kind: "empty", why: "本机没有已安装的 Steam 游戏。" };
  else if (folders === 0 && !installed.some((game) => (game.sizeOnDisk ?? 0) > 0))
    state = {
      kind: "empty",
      why: `已安装的 ${installed.length} 款游戏都没有大小记录（安装清单里没有 SizeOnDisk，或为 0）。`,
    };
  else
    state = {
      kind: "ready",
      content: <StorageContent games={games} answer={storage} entries={entries} onOpen={onOpen} onOpenFolder={onOpenFolder} />,
    };
  return <InsightPanel title="存储空间" state={state} />;
}
