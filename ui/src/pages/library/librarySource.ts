// Which library the wall shows, in words: the account's whole library when
// Steam's licence cache was read, else the games installed or played here.
import type { LibrarySources } from "@/api";

const OWNED_LIBRARY = "账号拥有的全部游戏";
const LOCAL_LIBRARY = "本机安装或玩过的游戏";

export interface SourceText {
  title: string;
  detail: string;
}

/** The heading's line for the answer of library_sources; null (not answered, an older program) reads as the local library. */
export function librarySourceText(sources: LibrarySources | null): SourceText {
  if (sources === null) return { title: LOCAL_LIBRARY, detail: "不是账号拥有的全部游戏。" };
  if (sources.licences === "read") {
    const left: string[] = [];
    if (sources.appsUnknown > 0) left.push(`${sources.appsUnknown} 个应用本机 Steam 没有缓存信息`);
    if (sources.packagesMissing > 0) left.push(`${sources.packagesMissing} 个许可的内容本机 Steam 没有记录`);
    return {
      title: OWNED_LIBRARY,
      detail: `从本机 Steam 保存的许可列表读出，共 ${sources.ownedGames} 款${left.length > 0 ? `；${left.join("，")}，未列出` : ""}。`,
    };
  }
  const why =
    sources.licences === "missing"
      ? "本机 Steam 没有保存这个账号的许可列表"
      : "本机 Steam 保存的许可列表读不出（可能已损坏，或属于别的账号）";
  return { title: LOCAL_LIBRARY, detail: `${why}，所以列不出账号拥有的全部游戏。` };
}
