import { errorTextOf, useLibrary } from "@/core";
import { ErrorState, Spinner } from "@/shell";
import { PosterWall } from "./PosterWall";

const EMPTY_HINT = "本机没有读到已安装的游戏。确认 Steam 根探测是否正确（概览页）。";

/** Route "/library": the Steam library of this machine as a poster wall. */
export default function LibraryPage() {
  const library = useLibrary();
  return (
    <div className="flex h-full flex-col">
      <h1 className="border-b border-line px-6 py-4 text-2xl font-semibold text-ink">游戏库</h1>
      {library.isPending ? (
        <div className="p-6">
          <Spinner label="读取本机游戏库…" />
        </div>
      ) : library.isError ? (
        <ErrorState detail={errorTextOf(library.error)} onRetry={() => void library.refetch()} />
      ) : (
        <PosterWall games={library.data ?? []} emptyHint={EMPTY_HINT} />
      )}
    </div>
  );
}
