import { useEffect } from "react";
import { RefreshCw } from "lucide-react";
import { useLibrary } from "@/api";
import { Button, QueryErrorState, Spinner } from "@/app";
import { PosterWall } from "./PosterWall";

const EMPTY_HINT = "本机没有读到已安装的游戏。请到概览页看看找到的 Steam 文件夹对不对。";

/** After this long away from the window, coming back reads the library again. */
const REFRESH_AFTER_MS = 60_000;

/**
 * Reads the library again when the window regains the focus and the list is
 * older than REFRESH_AFTER_MS: a game installed or played meanwhile shows up
 * without a restart. (The query cache's own focus refetch is off everywhere.)
 */
function useRefreshOnReturn(updatedAt: number, refetch: () => unknown) {
  useEffect(() => {
    function onFocus() {
      if (updatedAt > 0 && Date.now() - updatedAt > REFRESH_AFTER_MS) void refetch();
    }
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [updatedAt, refetch]);
}

/** Route "/library": the Steam library of this machine as a poster wall. */
export default function LibraryPage() {
  const library = useLibrary();
  useRefreshOnReturn(library.dataUpdatedAt, library.refetch);
  return (
    <div className="flex h-full flex-col">
      <div className="flex items-center gap-3 border-b border-line px-6 py-4">
        <div className="min-w-0 flex-1">
          <h1 className="text-2xl font-semibold text-ink">游戏库</h1>
          <p className="mt-1 text-xs text-ink-dim">列出在这台电脑上安装过或玩过的 Steam 游戏，不是账号拥有的全部游戏。</p>
        </div>
        <Button
          variant="outline"
          size="sm"
          onClick={() => void library.refetch()}
          disabled={library.isFetching}
          aria-label="重新读取游戏库"
          title="重新读取本机的 Steam 游戏库"
        >
          <RefreshCw size={16} aria-hidden="true" className={library.isFetching ? "motion-safe:animate-spin" : undefined} />
          {library.isFetching ? "读取中…" : "刷新"}
        </Button>
      </div>
      {library.isPending ? (
        <div className="p-6">
          <Spinner label="读取本机游戏库…" />
        </div>
      ) : library.isError ? (
        <QueryErrorState error={library.error} onRetry={() => void library.refetch()} />
      ) : (
        <PosterWall games={library.data ?? []} emptyHint={EMPTY_HINT} />
      )}
    </div>
  );
}
