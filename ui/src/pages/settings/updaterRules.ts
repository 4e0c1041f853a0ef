// Channel and progress rules of the updater panel, free of React and of the window.

export type UpdateChannel = "stable" | "unstable";

const CHANNEL_STORAGE_KEY = "zf_update_channel";

export interface UpdateProgress {
  downloaded: number;
  total: number | null;
  percent: number | null;
  done: boolean;
}

export function isChannel(value: unknown): value is UpdateChannel {
  return value === "stable" || value === "unstable";
}

/** The stored channel; anything else, or storage that cannot be read, counts as absent. */
export function readStoredChannel(storage: Pick<Storage, "getItem"> | null | undefined): UpdateChannel | null {
  try {
    const value = storage?.getItem(CHANNEL_STORAGE_KEY);
    return isChannel(value) ? value : null;
  } catch {
    return null;
  }
}

export function storeChannel(storage: Pick<Storage, "setItem"> | null | undefined, channel: UpdateChannel): void {
  try {
    storage?.setItem(CHANNEL_STORAGE_KEY, channel);
  } catch {
    // Without storage the choice lasts only while the page runs.
  }
}

/** Pre-release versions carry a "-" suffix and follow the unstable channel by default. */
export function channelFromVersion(version: string): UpdateChannel {
  return version.includes("-") ? "unstable" : "stable";
}

/**
 * The channel argument sent to the update commands: the one asked for, else the
 * current channel when the user chose it, else none so that the native side
 * derives it from the running version.
 */
export function channelArgument(
  requested: UpdateChannel | undefined,
  current: UpdateChannel,
  explicit: boolean,
): UpdateChannel | undefined {
  if (requested) return requested;
  return explicit ? current : undefined;
}

const MIB = 1_048_576;

function megabytes(bytes: number): string {
  return (bytes / MIB).toFixed(1);
}

/** Where an installation stands once its download has started. */
export type InstallStage = "running" | "installed" | "failed";

/**
 * The line under the bar. A finished download is not an installation: only
 * when the command answered success (signature checked, program replaced)
 * does it read "已安装".
 */
export function progressText(progress: UpdateProgress, stage: InstallStage): string {
  // A lost final event does not hide a finished install.
  if (stage === "installed") return "下载完成，已安装";
  if (progress.done) return stage === "failed" ? "下载完成，未安装" : "下载完成，正在校验签名并安装…";
  let text = `下载中 ${megabytes(progress.downloaded)} MB`;
  if (progress.total != null && progress.total !== 0) text += ` / ${megabytes(progress.total)} MB`;
  if (progress.percent != null) text += `（${progress.percent}%）`;
  return text;
}

/** Width of the filled part of the bar, in percent. */
export function progressWidth(progress: UpdateProgress): number {
  if (progress.percent != null) return progress.percent;
  return progress.done ? 100 : 12;
}

/** What the panel knows of the versions: the last answer of check_update or install_update. */
export interface VersionFacts {
  currentVersion: string;
  targetVersion: string | null;
  available: boolean;
  channel: string;
  notice: string | null;
}

/**
 * The "当前版本 / 可用更新" line. "已是最新" only after a check that reached
 * the channel and found nothing newer; a check that could not tell (the
 * notice says why) claims nothing; a pre-release build on the stable channel
 * is told which version that channel has.
 */
export function versionLine(info: VersionFacts | null): string {
  if (!info) return "未检查";
  if (info.available) return `${info.currentVersion} → ${info.targetVersion ?? ""}`;
  if (info.notice !== null) return `${info.currentVersion}（没能确认是否有新版本）`;
  if (info.targetVersion !== null && info.targetVersion !== info.currentVersion) {
    const channel = info.channel === "stable" ? "正式版" : "预发布";
    return `${info.currentVersion}（${channel}通道的最新版本是 ${info.targetVersion}，不比当前版本新）`;
  }
  return `${info.currentVersion}（已是最新）`;
}
