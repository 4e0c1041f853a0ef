import { useMemo } from "react";
import { FolderOpen } from "lucide-react";
import { errorTextOf, type SteamGame, type StorageFolder, type StorageReport } from "@/api";
import { formatSize } from "@/shared";
import { Button, MissingValue } from "@/app";
import { Figure, InsightPanel, type BlockState, type OpenGame } from "./InsightPanel";
import { diskUsage, folderShares } from "./insights";
import { RankedGames } from "./RankedGames";

const GIB = 1024 ** 3;

/** A game's size in GiB, the length of its bar. */
const gibOnDisk = (game: SteamGame) => (game.sizeOnDisk ?? 0) / GIB;

/** What the storage command gave: its report, still asking, or why there is none. */
export type StorageAnswer = { kind: "ready"; report: StorageReport } | { kind: "loading" } | { kind: "failed"; error: unknown };

/** The drive of one library folder as a bar: this folder's games, the rest of what is used, and what is free. */
function DriveBar({ folder }: { folder: StorageFolder }) {
  const shares = folderShares(folder);
  if (shares === null) return null;
  return (
    <div className="flex h-2 w-full overflow-hidden rounded-full bg-panel-2" aria-hidden="true">
      <div className="bg-acc" style={{ width: `${shares.games}%` }} />
      <div className="bg-ink-faint" style={{ width: `${shares.other}%` }} />
    </div>
  );
}

/** The colour of a part of the drive bar, beside the words for that part. */
function Swatch({ className }: { className: string }) {
  return <span aria-hidden="true" className={`inline-block h-2 w-2 rounded-full ${className}`} />;
}

function FolderRow({ folder, onOpenFolder }: { folder: StorageFolder; onOpenFolder: (path: string) => void }) {
  const measured = folder.totalBytes !== null && folder.freeBytes !== null;
  return (
    <li className="flex flex-col gap-2 border-b border-line pb-3 last:border-b-0" aria-label={folder.path}>
      <div className="flex flex-wrap items-center gap-2">
        <code className="min-w-0 flex-1 rounded-sm bg-panel-2 px-2 py-1 font-mono text-xs break-all">{folder.path}</code>
        <Button variant="outline" size="sm" onClick={() => onOpenFolder(folder.path)} aria-label={`打开文件夹 ${folder.path}`}>
          <FolderOpen size={14} aria-hidden="true" />
          打开文件夹
        </Button>
      </div>
      <DriveBar folder={folder} />
      <div className="flex flex-wrap gap-x-6 gap-y-1 text-xs text-ink-dim tabular-nums">
        <span className="flex items-center gap-1">
          <Swatch className="bg-acc" />
          游戏 {folder.games.length} 款，占 {folder.gamesBytes === null ? <MissingValue /> : formatSize(folder.gamesBytes)}
        </span>
        {measured ? (
          <span>
            磁盘共 {formatSize(folder.totalBytes)}，可用 {formatSize(folder.freeBytes)}
          </span>
        ) : (
          <span>
            磁盘空间 <MissingValue label="量不出" />
          </span>
        )}
      </div>
    </li>
  );
}

function Folders({ answer, onOpenFolder }: { answer: StorageAnswer; onOpenFolder: (path: string) => void }) {
  if (answer.kind === "loading") return <p className="text-sm text-ink-faint">读取 Steam 库文件夹…</p>;
  if (answer.kind === "failed") return <p className="text-sm text-ink-faint">没能读出 Steam 库文件夹：{errorTextOf(answer.error)}</p>;
  const { folders, notes } = answer.report;
  return (
    <div className="flex flex-col gap-3">
      <ul aria-label="Steam 库文件夹" className="flex flex-col gap-3">
        {folders.map((folder) => (
          <FolderRow key={folder.path} folder={folder} onOpenFolder={onOpenFolder} />
        ))}
      </ul>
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

function StorageContent({ games, answer, onOpen, onOpenFolder }: { games: readonly SteamGame[]; answer: StorageAnswer; onOpen: OpenGame; onOpenFolder: (path: string) => void }) {
  const figures = useMemo(() => diskUsage(games), [games]);
  return (
    <div className="flex flex-col gap-4">
      <Folders answer={answer} onOpenFolder={onOpenFolder} />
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
      {figures.largest.length > 0 ? (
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
  games: readonly SteamGame[] | null;
  base: BlockState | null;
  storage: StorageAnswer;
  onOpen: OpenGame;
  onOpenFolder: (path: string) => void;
}

/** "存储空间": every Steam library folder with its drive, the installed games' sizes and the largest of them. */
export function StorageBlock({ games, base, storage, onOpen, onOpenFolder }: StorageBlockProps) {
  const installed = games ? games.filter((game) => game.installed === true) : [];
  const folders = storage.kind === "ready" ? storage.report.folders.length : 0;
  let state: BlockState;
  if (base) state = base;
  else if (installed.length === 0 && folders === 0) state = { kind: "empty", why: "本机没有已安装的 Steam 游戏。" };
  else if (folders === 0 && !installed.some((game) => (game.sizeOnDisk ?? 0) > 0))
    state = {
      kind: "empty",
      why: `已安装的 ${installed.length} 款游戏都没有大小记录（安装清单里没有 SizeOnDisk，或为 0）。`,
    };
  else state = { kind: "ready", content: <StorageContent games={games ?? []} answer={storage} onOpen={onOpen} onOpenFolder={onOpenFolder} /> };
  return <InsightPanel title="存储空间" state={state} />;
}
