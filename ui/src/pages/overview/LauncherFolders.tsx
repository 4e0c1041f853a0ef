import { useMemo, useState } from "react";
import { launcherLabel, type LauncherStorageFolder, type PlatformGame } from "@/api";
import { formatSize } from "@/shared";
import { Button } from "@/app";
import { largestInFolder } from "./insights";
import { StorageFolderRow } from "./StorageFolderRow";

// Past this many folders the list shows the first ones and a button for the rest.
const SHOWN_AT_FIRST = 6;

export interface LauncherFoldersProps {
  folders: readonly LauncherStorageFolder[];
  /** The platform entries, for the games' titles and sizes; null while they load or when they failed. */
  entries: readonly PlatformGame[] | null;
  onOpenFolder: (path: string) => void;
}

/** The other launchers' install folders, each with the launcher's name, its drive and its largest games. */
export function LauncherFolders({ folders, entries, onOpenFolder }: LauncherFoldersProps) {
  const [all, setAll] = useState(false);
  const byKey = useMemo(() => new Map((entries ?? []).map((entry) => [entry.mediaKey, entry])), [entries]);
  const shown = all ? folders : folders.slice(0, SHOWN_AT_FIRST);
  return (
    <div className="flex flex-col gap-2">
      <h3 className="text-sm font-medium text-ink-dim">其他启动器的安装文件夹</h3>
      <ul aria-label="启动器的安装文件夹" className="flex flex-col gap-3">
        {shown.map((folder) => {
          const largest = largestInFolder(folder, byKey);
          // A launcher that records no size at all leaves the total unknown rather than 0.
          const noSizes = folder.games.length > 0 && folder.gamesWithoutSize === folder.games.length;
          return (
            <StorageFolderRow
              key={`${folder.launcher} ${folder.path}`}
              folder={noSizes ? { ...folder, gamesBytes: null } : folder}
              games={folder.games.length}
              withoutSize={noSizes ? 0 : folder.gamesWithoutSize}
              label={launcherLabel(folder.launcher)}
              onOpenFolder={onOpenFolder}
            >
              {largest.length > 0 ? (
                <p className="text-xs text-ink-faint">
                  最大：
                  {largest.map((game, index) => (
                    <span key={game.mediaKey}>
                      {index > 0 ? " · " : null}
                      <span className="text-ink-dim">{game.title}</span> {formatSize(game.sizeOnDisk)}
                    </span>
                  ))}
                </p>
              ) : null}
            </StorageFolderRow>
          );
        })}
      </ul>
      {folders.length > SHOWN_AT_FIRST ? (
        <Button variant="ghost" size="sm" className="self-start" onClick={() => setAll((value) => !value)} aria-expanded={all}>
          {all ? "收起" : `显示全部 ${folders.length} 个文件夹`}
        </Button>
      ) : null}
    </div>
  );
}
