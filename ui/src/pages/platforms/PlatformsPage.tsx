import { useCallback, useMemo, useState, type KeyboardEvent } from "react";
import { FolderOpen, Search, X } from "lucide-react";
import { chooseFiles, launcherLabel, useLibrary, usePlatformNotes, usePlatforms, useSteamNames } from "@/api";
import { countByLauncher, isLauncherHidden, platformCards, readGogUsername, readImportPaths, storeGogUsername, storeImportPaths } from "@/shared";
import { EmptyState, flagField, Panel, QueryErrorState, Spinner, textField, useSearchState, type SearchSchema } from "@/app";
import { PlatformGrid } from "./PlatformGrid";
import { SourceNotes } from "./SourceNotes";
import {
  countBySource,
  countByTag,
  filterPlatforms,
  foldNotes,
  libraryNamesById,
  parsePathList,
  platformLabel,
  type PlatformFilter,
  visibleCards,
} from "./platformsView";

const SCOPE_NOTE =
  "Xbox 和 PS Plus 列的是目录里有哪些游戏，不代表你拥有，所以归属显示「未知」。" +
  "「Steam 也有」只在名字确定是同一款游戏时出现；「可能是」表示只有名字的一部分对上（比如续作的编号），不一定是同一款；「Steam 未匹配」不等于 Steam 没有。";

/** The search text, the chosen platform and tag and "显示隐藏", kept in the address. */
const platformsSearchFields: SearchSchema<PlatformFilter> = {
  search: textField(),
  source: textField(),
  tag: textField(),
  hidden: flagField(false),
};

const chipClass = "inline-flex items-center rounded-full border px-2 py-[2px] text-2xs font-medium cursor-pointer";

const EXPORT_FILES_DIALOG = {
  title: "选择平台库导出文件",
  multiple: true,
  filters: [{ name: "平台库导出", extensions: ["json"] }],
};

const fieldClass =
  "rounded-md border px-3 py-2 text-sm text-ink-dim hover:bg-panel-2 cursor-pointer inline-flex items-center gap-2";

/** Route "/platforms": games from other stores, their Steam matches and imports. */
export default function PlatformsPage() {
  const { state: view, update: updateView } = useSearchState(platformsSearchFields);
  // The field as typed; the address follows it, and a new address (Back, a
  // link) sets the field.
  const [search, setSearchField] = useState(view.search);
  const [addressSearch, setAddressSearch] = useState(view.search);
  if (addressSearch !== view.search) {
    setAddressSearch(view.search);
    setSearchField(view.search);
  }
  const setSearch = (text: string) => {
    setSearchField(text);
    updateView({ search: text });
  };
  // The field as typed, and the trimmed name last sent: the query follows the
  // sent name only, so typing alone fetches nothing.
  const [nameField, setNameField] = useState(readGogUsername);
  const [gogUsername, setGogUsername] = useState(() => nameField.trim());
  const [importPaths, setImportPaths] = useState<string[]>(readImportPaths);
  const [drawn, setDrawn] = useState<[number, number]>([0, 0]);
  // Where no file dialog can be shown: the paths field's text, shown while not null.
  const [pathField, setPathField] = useState<string | null>(null);
  const [dialogNote, setDialogNote] = useState<string | null>(null);
  const [noDialogReason, setNoDialogReason] = useState("");

  const platforms = usePlatforms(gogUsername, importPaths);
  const notes = usePlatformNotes(gogUsername, importPaths).data;
  // Every count and the grid count cards: the editions of one game of one
  // store are one card.
  const all = useMemo(() => platformCards(platforms.data ?? []), [platforms.data]);
  const library = useLibrary().data;
  const libraryNames = useMemo(() => libraryNamesById(library ?? []), [library]);
  const { source, tag } = view;
  // The games a launcher hides leave the list, its counters and its tags
  // unless "显示隐藏" is on, as hidden games leave the wall.
  const visible = useMemo(() => visibleCards(all, view.hidden), [all, view.hidden]);
  const hiddenCount = useMemo(() => all.filter(isLauncherHidden).length, [all]);
  const filtered = useMemo(
    () => filterPlatforms(visible, { search, source, tag }, libraryNames),
    [visible, search, source, tag, libraryNames],
  );
  const nearView = useMemo(() => filtered.slice(drawn[0], drawn[1]).map((card) => card.entry), [filtered, drawn]);
  const counters = useMemo(() => countBySource(visible), [visible]);
  const tags = useMemo(() => countByTag(visible), [visible]);
  const launchers = useMemo(() => countByLauncher(platforms.data ?? []), [platforms.data]);
  const noteLines = useMemo(() => foldNotes(notes ?? [], all), [notes, all]);
  const steamNames = useSteamNames(nearView);
  const onDrawnRange = useCallback((first: number, end: number) => setDrawn([first, end]), []);

  /** Sends the trimmed name: a new name is a new query, the same one is fetched again. */
  function sendName() {
    const name = nameField.trim();
    storeGogUsername(name);
    setNameField(name);
    if (name === gogUsername) void platforms.refetch();
    else setGogUsername(name);
  }

  function sendOnEnter(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key === "Enter") sendName();
  }

  function changeImports(paths: string[]) {
    storeImportPaths(paths);
    setImportPaths(paths);
  }

  /** The system's dialog where there is one, else the paths field. */
  async function importFiles() {
    setDialogNote(null);
    const choice = await chooseFiles(EXPORT_FILES_DIALOG);
    if (choice.kind === "chosen") {
      changeImports(choice.paths);
      setPathField(null);
    } else if (choice.kind === "unavailable") {
      setNoDialogReason(choice.reason);
      setPathField((shown) => shown ?? importPaths.join("\n"));
    } else if (choice.kind === "busy") {
      setDialogNote(choice.reason);
    }
  }

  const typedPaths = pathField === null ? [] : parsePathList(pathField);

  function importTypedPaths(event?: { preventDefault(): void }) {
    event?.preventDefault();
    if (typedPaths.length === 0) return;
    changeImports(typedPaths);
    setPathField(null);
  }

  let result;
  if (platforms.isPending) {
    result = <Spinner label="读取多平台库…" />;
  } else if (platforms.isError) {
    result = <QueryErrorState error={platforms.error} onRetry={() => void platforms.refetch()} />;
  } else if (filtered.length === 0 && all.length > 0) {
    const where = `${source === "" ? "" : `${platformLabel(source)} 里`}${tag === "" ? "" : `标签「${tag}」下`}`;
    const hiddenHint = hiddenCount > 0 && !view.hidden ? `另有 ${hiddenCount} 条在启动器里隐藏了，勾选「显示隐藏」可看到。` : "";
    result = (
      <EmptyState
        title={search.trim() === "" ? `${where}没有条目` : `${where}没有找到与「${search.trim()}」匹配的条目`}
        hint={`搜索查的是游戏名（包括对上的 Steam 游戏的中英文名）、平台名和启动器里的标签；清空搜索、选「全部」可看全部 ${visible.length} 条。${hiddenHint}`}
      />
    );
  } else if (filtered.length === 0) {
    result = (
      <EmptyState
        title="还没有多平台条目"
        hint="Epic 需要本机装了 Epic / Heroic / Legendary；Xbox 目录随应用分发；填 GOG 公开主页用户名即可拉取。"
      />
    );
  } else {
    result = <PlatformGrid cards={filtered} steamNames={steamNames} onDrawnRange={onDrawnRange} />;
  }

  return (
    <div className="mx-auto flex max-w-[1200px] flex-col gap-5 p-6">
      <header>
        <h1 className="text-2xl font-semibold text-ink">多平台游戏库</h1>
        <p className="mt-1 text-sm text-ink-dim">
          Epic、Xbox、GOG 等平台的游戏汇总在一起 —— 不用登录，只读本机文件和公开数据
        </p>
        {counters.length > 0 ? (
          <div className="mt-2 flex flex-wrap gap-2" role="group" aria-label="按平台筛选">
            {[{ source: "", count: visible.length }, ...counters].map((counter) => {
              const chosen = counter.source === source;
              return (
                <button
                  key={counter.source}
                  type="button"
                  aria-pressed={chosen}
                  onClick={() => updateView({ source: chosen ? "" : counter.source })}
                  className={`${chipClass} ${chosen ? "border-acc-line bg-acc-soft text-acc" : "bg-panel-2 text-ink-dim hover:text-ink"}`}
                >
                  {counter.source === "" ? "全部" : platformLabel(counter.source)} {counter.count}
                </button>
              );
            })}
          </div>
        ) : null}
        {tags.length > 0 || tag !== "" ? (
          <div className="mt-2 flex flex-wrap gap-2" role="group" aria-label="按启动器标签筛选">
            {tags.map((counter) => {
              const chosen = counter.tag === tag;
              return (
                <button
                  key={counter.tag}
                  type="button"
                  aria-pressed={chosen}
                  title="启动器里给游戏加的分类或标签"
                  onClick={() => updateView({ tag: chosen ? "" : counter.tag })}
                  className={`${chipClass} ${chosen ? "border-acc-line bg-acc-soft text-acc" : "bg-panel-2 text-ink-dim hover:text-ink"}`}
                >
                  # {counter.tag} {counter.count}
                </button>
              );
            })}
            {tag !== "" && !tags.some((counter) => counter.tag === tag) ? (
              <button type="button" aria-pressed onClick={() => updateView({ tag: "" })} className={`${chipClass} border-acc-line bg-acc-soft text-acc`}>
                # {tag} 0
              </button>
            ) : null}
          </div>
        ) : null}
        {hiddenCount > 0 || view.hidden ? (
          <label className="mt-2 inline-flex cursor-pointer items-center gap-2 text-xs text-ink-dim">
            <input type="checkbox" checked={view.hidden} onChange={(event) => updateView({ hidden: event.target.checked })} />
            显示隐藏（启动器里隐藏了 {hiddenCount} 个）
          </label>
        ) : null}
        {launchers.length > 0 ? (
          <ul className="mt-2 flex flex-wrap gap-2 text-xs text-ink-dim" aria-label="本机启动器">
            {launchers.map(({ launcher, count, playtimeMinutes }) => (
              <li key={launcher} className="rounded-md border px-2 py-0.5">
                {launcherLabel(launcher)}：装了 {count} 个
                {playtimeMinutes > 0 ? `，玩了 ${(playtimeMinutes / 60).toFixed(1)} 小时` : ""}
              </li>
            ))}
          </ul>
        ) : null}
      </header>
      <Panel className="p-4">
        <div className="flex flex-wrap items-end gap-3">
          <label className="flex flex-col">
            <span className="text-xs text-ink-dim">GOG 公开主页用户名（可选，不用登录）</span>
            <input
              type="text"
              value={nameField}
              onChange={(event) => setNameField(event.target.value)}
              onBlur={() => {
                if (nameField.trim() !== gogUsername) sendName();
              }}
              onKeyDown={sendOnEnter}
              enterKeyHint="send"
              placeholder="例如 Varnok"
              className="mt-1 w-[220px] rounded-md border bg-bg-2 px-3 py-2 text-base text-ink placeholder:text-ink-faint focus:border-acc-line"
            />
          </label>
          <button type="button" onClick={sendName} className={fieldClass}>
            重新拉取
          </button>
          <button type="button" onClick={() => void importFiles()} className={fieldClass}>
            <FolderOpen size={16} aria-hidden="true" />
            导入平台库
          </button>
          {importPaths.length > 0 ? (
            <button
              type="button"
              onClick={() => changeImports([])}
              className={fieldClass}
              title={importPaths.join("\n")}
            >
              <X size={16} aria-hidden="true" />
              清除导入（{importPaths.length} 个文件）
            </button>
          ) : null}
          <label className="relative min-w-[220px] flex-1">
            <Search
              size={16}
              aria-hidden="true"
              className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-ink-faint"
            />
            <input
              type="search"
              value={search}
              onChange={(event) => setSearch(event.target.value)}
              placeholder="搜索游戏名或平台"
              aria-label="搜索游戏名或平台"
              className="w-full rounded-md border bg-panel py-2 pl-8 pr-3 text-base text-ink placeholder:text-ink-faint focus:border-acc-line"
            />
          </label>
        </div>
        {dialogNote !== null ? <p className="mt-3 text-xs text-ink-dim">{dialogNote}</p> : null}
        {pathField !== null ? (
          <form aria-label="按路径导入" onSubmit={importTypedPaths} className="mt-3 flex flex-col gap-2">
            <label className="flex flex-col">
              <span className="text-xs text-ink-dim">
                这里打不开系统的文件对话框：请填写平台库导出文件（.json）的完整路径，每行一个
              </span>
              <textarea
                value={pathField}
                onChange={(event) => setPathField(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) importTypedPaths();
                }}
                rows={3}
                spellCheck={false}
                autoFocus
                placeholder="例如 /home/me/Downloads/epic-library.json 或 C:\Users\me\Downloads\epic-library.json"
                className="mt-1 rounded-md border bg-bg-2 px-3 py-2 font-mono text-sm text-ink placeholder:text-ink-faint focus:border-acc-line"
              />
            </label>
            {noDialogReason !== "" ? <p className="text-xs text-ink-faint">（{noDialogReason}）</p> : null}
            <div className="flex flex-wrap gap-2">
              <button type="submit" disabled={typedPaths.length === 0} className={`${fieldClass} disabled:cursor-not-allowed disabled:opacity-50`}>
                导入这些文件
              </button>
              <button type="button" onClick={() => setPathField(null)} className={fieldClass}>
                取消
              </button>
            </div>
          </form>
        ) : null}
        <p className="mt-3 text-xs text-ink-faint">{SCOPE_NOTE}</p>
        <SourceNotes lines={noteLines} />
      </Panel>
      {result}
    </div>
  );
}
