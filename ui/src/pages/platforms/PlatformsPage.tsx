import { memo, useMemo, useState } from "react";
import { FolderOpen, Search } from "lucide-react";
import {
  errorTextOf,
  getBridge,
  placeholderGradient,
  usePlatforms,
  useSteamNames,
  type PlatformGame,
} from "@/core";
import { Badge, EmptyState, ErrorState, MissingValue, Panel, Spinner } from "@/shell";
import { readGogUsername, storeGogUsername } from "./gogUsername";
import {
  countBySource,
  entryTitle,
  filterPlatforms,
  loadMoreLabel,
  mediaKeyHash,
  PAGE_SIZE,
  platformLabel,
} from "./platformsView";


const SCOPE_NOTE =
  "★ Xbox / PS Plus 那份是「目录里有什么」，不是「我拥有」—— 归属显示「未知」。 ★ 「Steam 也有 / Steam 没有 / Steam 未匹配」是标题归一后与本机 Steam 库比对的结果 （确定性分段，不做模糊匹配）：未匹配 ≠ 没有。";

/** Asks the shell for export files; null when cancelled or outside the shell. */
async function pickExportFiles(): Promise<string[] | null> {
  const bridge = getBridge();
  if (!bridge?.openFileDialog) return null;
  try {
    const answer = await bridge.openFileDialog({
      title: "选择平台库导出文件",
      multiple: true,
      filters: [{ name: "平台库导出", extensions: ["json"] }],
    });
    if (typeof answer === "string") return answer === "" ? null : [answer];
    if (Array.isArray(answer) && answer.length > 0) return answer.filter((path) => typeof path === "string");
    return null;
  } catch {
    return null;
  }
}

const PlatformCard = memo(function PlatformCard({ entry, title }: { entry: PlatformGame; title: string }) {
  const [coverFailed, setCoverFailed] = useState(false);
  return (
    <li className="overflow-hidden rounded-lg border bg-panel">
      <div className="relative aspect-[3/4] w-full bg-bg-2">
        {entry.coverUrl ? (
          coverFailed ? null : (
            <img
              src={entry.coverUrl}
              alt=""
              loading="lazy"
              decoding="async"
              onError={() => setCoverFailed(true)}
              className="h-full w-full object-cover"
            />
          )
        ) : (
          <div
            className="flex h-full w-full items-center justify-center text-2xs text-ink-faint"
            style={{ background: placeholderGradient(mediaKeyHash(entry.mediaKey)) }}
          >
            无封面
          </div>
        )}
      </div>
      <div className="flex flex-col gap-1 p-2">
        <div>
          <Badge tone="acc">{platformLabel(entry.source)}</Badge>
        </div>
        <div className="line-clamp-2 text-sm text-ink" title={entry.title}>
          {title}
        </div>
        <div className="flex items-center justify-between gap-2 text-2xs">
          <span className="shrink-0 text-ink-dim">
            {entry.owned == null ? <MissingValue label="归属未知" /> : entry.owned ? "已拥有" : "未拥有"}
          </span>
          {entry.steamOwned === true ? (
            <span className="min-w-0 truncate text-acc" title={entry.steamMatchName ?? ""}>
              Steam 也有
            </span>
          ) : entry.steamOwned === false ? (
            <span className="text-ink-faint">Steam 没有</span>
          ) : (
            <span className="text-ink-faint">Steam 未匹配</span>
          )}
        </div>
      </div>
    </li>
  );
});

const fieldClass =
  "rounded-md border px-3 py-2 text-sm text-ink-dim hover:bg-panel-2 cursor-pointer inline-flex items-center gap-2";

/** Route "/platforms": games from other stores, their Steam matches and imports. */
export default function PlatformsPage() {
  const [search, setSearch] = useState("");
  const [gogUsername, setGogUsername] = useState(readGogUsername);
  const [importPaths, setImportPaths] = useState<string[]>([]);
  const [visible, setVisible] = useState(PAGE_SIZE);

  // The query follows the field as typed; only the stored value is trimmed.
  const platforms = usePlatforms(gogUsername, importPaths);
  const all = platforms.data ?? [];
  const filtered = useMemo(() => filterPlatforms(all, search), [all, search]);
  const shown = useMemo(() => filtered.slice(0, visible), [filtered, visible]);
  const counters = useMemo(() => countBySource(all), [all]);
  const steamNames = useSteamNames(shown);

  function refetchWithStoredName() {
    storeGogUsername(gogUsername);
    void platforms.refetch();
  }

  async function importFiles() {
    const paths = await pickExportFiles();
    if (paths && paths.length > 0) setImportPaths(paths);
  }

  let result;
  if (platforms.isPending) {
    result = <Spinner label="读取多平台库…" />;
  } else if (platforms.isError) {
    result = <ErrorState detail={errorTextOf(platforms.error)} onRetry={() => void platforms.refetch()} />;
  } else if (filtered.length === 0) {
    result = (
      <EmptyState
        title="还没有多平台条目"
        hint="Epic 需要本机装了 Epic / Heroic / Legendary；Xbox 目录随应用分发；填 GOG 公开主页用户名即可拉取。"
      />
    );
  } else {
    result = (
      <div>
        <ul className="grid grid-cols-2 gap-3 sm:grid-cols-3 lg:grid-cols-5 xl:grid-cols-6" aria-label="多平台条目">
          {shown.map((entry) => (
            <PlatformCard key={entry.mediaKey} entry={entry} title={entryTitle(entry, steamNames)} />
          ))}
        </ul>
        {shown.length < filtered.length ? (
          <div className="mt-2 flex justify-center">
            <button
              type="button"
              onClick={() => setVisible((count) => count + PAGE_SIZE)}
              className="rounded-md border px-4 py-2 text-sm text-ink-dim hover:bg-panel-2"
            >
              {loadMoreLabel(filtered.length - shown.length)}
            </button>
          </div>
        ) : null}
      </div>
    );
  }

  return (
    <div className="mx-auto flex max-w-[1200px] flex-col gap-5 p-6">
      <header>
        <h1 className="text-2xl font-semibold text-ink">多平台游戏库</h1>
        <p className="mt-1 text-sm text-ink-dim">Epic / Xbox / GOG 聚合 —— 全部免 Key，只读本机与公开数据</p>
        {counters.length > 0 ? (
          <div className="mt-2 flex flex-wrap gap-2" aria-label="平台计数">
            {counters.map(({ source, count }) => (
              <Badge key={source} tone="acc">
                {platformLabel(source)} {count}
              </Badge>
            ))}
          </div>
        ) : null}
      </header>
      <Panel className="p-4">
        <div className="flex flex-wrap items-end gap-3">
          <label className="flex flex-col">
            <span className="text-xs text-ink-dim">GOG 公开主页用户名（可选，免 Key）</span>
            <input
              type="text"
              value={gogUsername}
              onChange={(event) => setGogUsername(event.target.value)}
              onBlur={refetchWithStoredName}
              placeholder="例如 Varnok"
              className="mt-1 w-[220px] rounded-md border bg-bg-2 px-3 py-2 text-base text-ink outline-none placeholder:text-ink-faint focus:border-acc-line"
            />
          </label>
          <button type="button" onClick={refetchWithStoredName} className={fieldClass}>
            重新拉取
          </button>
          <button type="button" onClick={() => void importFiles()} className={fieldClass}>
            <FolderOpen size={16} aria-hidden="true" />
            导入平台库
          </button>
          <label className="relative min-w-[220px] flex-1">
            <Search
              size={16}
              aria-hidden="true"
              className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-ink-faint"
            />
            <input
              type="search"
              value={search}
              onChange={(event) => {
                setSearch(event.target.value);
                setVisible(PAGE_SIZE);
              }}
              placeholder="搜索标题或平台"
              aria-label="搜索标题或平台"
              className="w-full rounded-md border bg-panel py-2 pl-8 pr-3 text-base text-ink outline-none placeholder:text-ink-faint focus:border-acc-line"
            />
          </label>
        </div>
        <p className="mt-3 text-xs text-ink-faint">{SCOPE_NOTE}</p>
      </Panel>
      {result}
    </div>
  );
}
