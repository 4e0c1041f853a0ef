import { Power } from "lucide-react";
import { useState } from "react";
import { pagePresence, usePresenceState, useRestartExpected } from "@/api";
import { cx } from "@/app/widgets/cx";

export const QUIT_LABEL = "退出";
const QUIT_HINT = "关闭禅叠馆的本地服务：所有打开的禅叠馆页面都会断开";
export const ENDED_TITLE = "禅叠馆已退出";
export const ENDED_HINT = "可以关闭这个标签页了。再次启动禅叠馆会在浏览器中打开新的页面。";
const RESTARTED_TITLE = "禅叠馆已更新并重新启动";
const RESTARTED_HINT = "新版本已在浏览器中打开了新的页面，可以关闭这个标签页了。";

/**
 * "退出" in the sidebar, only where the page runs in the browser mode (never
 * in the desktop window, never under `zenfold serve`).
 */
export function QuitButton({ collapsed }: { collapsed: boolean }) {
  const state = usePresenceState();
  const [quitting, setQuitting] = useState(false);
  if (state !== "browser") return null;
  return (
    <button
      type="button"
      disabled={quitting}
      title={QUIT_HINT}
      aria-label={collapsed ? QUIT_LABEL : undefined}
      onClick={() => {
        setQuitting(true);
        void pagePresence()?.quit();
      }}
      className={cx(
        "mx-2 flex cursor-pointer items-center gap-3 rounded-md px-3 py-2 text-base text-ink-dim",
        "transition-colors duration-(--zf-dur-fast) hover:bg-panel hover:text-ink disabled:cursor-default",
      )}
    >
      <Power size={16} className="shrink-0" aria-hidden="true" />
      {!collapsed && <span>{QUIT_LABEL}</span>}
    </button>
  );
}

/** Covers the page once the browser mode has ended (here or in another tab). */
export function EndedNotice() {
  const state = usePresenceState();
  const restarted = useRestartExpected();
  if (state !== "ended") return null;
  return (
    <div role="status" className="fixed inset-0 z-50 flex flex-col items-center justify-center gap-3 bg-bg text-center">
      <Power size={32} className="text-ink-faint" aria-hidden="true" />
      <div className="text-lg text-ink">{restarted ? RESTARTED_TITLE : ENDED_TITLE}</div>
      <div className="max-w-[42ch] text-sm text-ink-dim">{restarted ? RESTARTED_HINT : ENDED_HINT}</div>
    </div>
  );
}
