import type { ReactNode } from "react";
import type { UseQueryResult } from "@tanstack/react-query";
import {
  errorCodeOf,
  errorHint,
  errorTextOf,
  isLastingFailure,
  useCollections,
  useCoreInfo,
  useLibrary,
  useLibrarySources,
  usePageHost,
  useSteamRoot,
} from "@/api";
import { countedGames, shownPlatformCards } from "@/shared";
import { useAllMarks } from "@/features/gameActions";
import { SteamFolderChoice } from "@/features/steamFolder";
import { Badge, ErrorState, MissingValue, Panel, QueryErrorState, Spinner } from "@/app";
import { LibraryInsights } from "./LibraryInsights";
import { useStoredPlatforms } from "./storedPlatforms";
import { StatCard } from "./StatCard";

function countValue<T>(
  query: UseQueryResult<readonly T[] | null | undefined>,
  failed: () => ReactNode,
  counted: (items: readonly T[]) => readonly unknown[] = (items) => items,
): ReactNode {
  if (query.isPending) return <Spinner label="" />;
  if (query.isError) return failed();
  return counted(query.data ?? []).length;
}

const ROOT_SOURCES: Record<string, string> = {
  env: "环境变量 STEAM_ROOT / STEAM_PATH",
  registry: "Windows 注册表",
  platform: "系统常见位置",
  chosen: "你选择的文件夹",
  demo: "演示库",
};

/** How the Steam folder was found, in words. */
function rootSourceLabel(source: string): string {
  return ROOT_SOURCES[source] ?? source;
}

const readFailed = () => <MissingValue label="读取失败" />;
// Without Steam the panel below says so once; the Steam cards only stay empty.
const noSteam = () => <span className="text-lg text-ink-faint">—</span>;

/** Whether a query failed because this computer has no Steam the program could find. */
function steamMissing(query: UseQueryResult<unknown>): boolean {
  return query.isError && errorCodeOf(query.error) === "steam_root_not_found";
}

function SteamRootPanel() {
  const root = useSteamRoot();
  let body: ReactNode;
  if (steamMissing(root)) return <SteamFolderChoice />;
  if (root.isPending) {
    body = <Spinner />;
  } else if (root.isError) {
    body = <QueryErrorState error={root.error} onRetry={() => void root.refetch()} />;
  } else {
    const { path, source, markers } = root.data;
    body = (
      <div className="flex flex-col gap-2 text-sm">
        <div className="flex flex-wrap items-center gap-2">
          <span className="text-ink-dim">位置</span>
          <code className="rounded-sm bg-panel-2 px-2 py-1 font-mono text-xs break-all">{path}</code>
          <Badge tone="acc">{rootSourceLabel(source)}</Badge>
        </div>
        <div className="flex flex-wrap items-center gap-2 text-ink-dim">
          <span>找到的 Steam 文件</span>
          {markers.markers.length === 0 ? (
            <MissingValue label="无" />
          ) : (
            markers.markers.map((marker, index) => <Badge key={`${index}:${marker}`}>{marker}</Badge>)
          )}
        </div>
      </div>
    );
  }
  return (
    <Panel className="p-5">
      <h2 className="mb-3 text-lg font-medium text-ink">Steam 文件夹</h2>
      {body}
    </Panel>
  );
}

/** Route "/": can the page reach the core, what was found, and which Steam folder was chosen. */
export default function OverviewPage() {
  const core = useCoreInfo();
  const library = useLibrary();
  // With the account's licences read, the library holds every game it owns.
  const owned = useLibrarySources().data?.licences === "read";
  const collections = useCollections();
  const platforms = useStoredPlatforms();
  const host = usePageHost();
  const marks = useAllMarks();
  const hiddenCount = library.data ? countedGames(library.data, marks.anyHidden).hidden : 0;

  if (core.isError) {
    const code = errorCodeOf(core.error);
    const hint = errorHint(code, host);
    const message = errorTextOf(core.error);
    return (
      <ErrorState
        code={code === "no_session" ? null : code}
        detail={hint ? `${message}\n\n${hint}` : message}
        onRetry={isLastingFailure(code) ? undefined : () => void core.refetch()}
      />
    );
  }

  return (
    <div className="mx-auto flex max-w-[1100px] flex-col gap-6 p-6">
      <header>
        <h1 className="text-3xl font-semibold text-ink">概览</h1>
        <p className="mt-1 text-sm text-ink-dim">Zenfold 桌面客户端 · 数据只存本机，不登录、不上传</p>
      </header>
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        <StatCard
          title={owned ? "账号的游戏" : "本机游戏"}
          value={countValue(library, steamMissing(library) ? noSteam : readFailed, (items) =>
            countedGames(items, marks.anyHidden).games,
          )}
          hint={
            hiddenCount > 0
              ? `只计游戏，不含工具、原声、软件等；另有 ${hiddenCount} 款已隐藏，未计入`
              : "只计游戏，不含工具、原声、软件等"
          }
        />
        <StatCard title="分类夹" value={countValue(collections, steamMissing(collections) ? noSteam : readFailed)} />
        <StatCard
          title="多平台条目"
          hint="同一平台的不同版本算一款，启动器里隐藏的不算，与多平台页一致"
          value={countValue(platforms, () =>
            errorCodeOf(platforms.error) === "not_implemented" ? (
              <span className="text-lg text-ink-faint">未接入</span>
            ) : (
              readFailed()
            ),
            shownPlatformCards,
          )}
        />
        <StatCard title="程序版本" value={core.data ? core.data.version : <MissingValue label="未知" />} />
      </div>
      <SteamRootPanel />
      <LibraryInsights />
    </div>
  );
}
