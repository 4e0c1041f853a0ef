import type { ReactNode } from "react";
import { FolderOpen } from "lucide-react";
import { formatSize } from "@/shared";
import { Button, MissingValue } from "@/app";
import { folderShares } from "./insights";

/** What a row shows of a folder: where it is, its drive, and the room its games take. */
interface FolderFigures {
  path: string;
  totalBytes: number | null;
  freeBytes: number | null;
  gamesBytes: number | null;
}

/** The drive of one folder as a bar: this folder's games, the rest of what is used, and what is free. */
function DriveBar({ folder }: { folder: FolderFigures }) {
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

export interface StorageFolderRowProps {
  folder: FolderFigures;
  /** How many games are in it. */
  games: number;
  /** Of those, how many have no size and are not in gamesBytes. */
  withoutSize?: number;
  /** Who put the games there, shown before the path (a launcher's name). */
  label?: string;
  onOpenFolder: (path: string) => void;
  /** More about the folder's games, below the figures. */
  children?: ReactNode;
}

/** One folder of "存储空间": its path and "打开文件夹", its drive as a bar, its games' total and the drive's figures. */
export function StorageFolderRow({ folder, games, withoutSize = 0, label, onOpenFolder, children }: StorageFolderRowProps) {
  const measured = folder.totalBytes !== null && folder.freeBytes !== null;
  return (
    <li className="flex flex-col gap-2 border-b border-line pb-3 last:border-b-0" aria-label={label ? `${label} ${folder.path}` : folder.path}>
      <div className="flex flex-wrap items-center gap-2">
        {label ? <span className="shrink-0 text-sm font-medium text-ink">{label}</span> : null}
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
          游戏 {games} 款，占 {folder.gamesBytes === null ? <MissingValue /> : formatSize(folder.gamesBytes)}
          {withoutSize > 0 ? `（其中 ${withoutSize} 款没有大小记录，未计入）` : null}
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
      {children}
    </li>
  );
}
