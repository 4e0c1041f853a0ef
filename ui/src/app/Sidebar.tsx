import { Sparkles } from "lucide-react";
import { Link, useLocation } from "react-router";
import { errorCodeOf, errorTextOf, useCoreInfo } from "@/api";
import { QuitButton } from "./BrowserMode";
import { NAV_ITEMS, isLinkActive } from "./navigation";
import { useSidebarCollapsed } from "./narrowWindow";
import { rememberedSearch } from "./searchState";
import { cx } from "@/app/widgets/cx";

function SidebarFooter() {
  const info = useCoreInfo();
  let content;
  if (info.data) {
    content = <span>版本 {info.data.version}</span>;
  } else if (info.isError && errorCodeOf(info.error) === "no_session") {
    content = <span className="text-warn">未连上禅叠馆</span>;
  } else if (info.isError) {
    content = (
      <button
        type="button"
        className="cursor-pointer text-left text-warn hover:underline"
        title={`${errorTextOf(info.error)}（${errorCodeOf(info.error)}）`}
        onClick={() => void info.refetch()}
      >
        连不上程序 · 点此重试
      </button>
    );
  } else {
    content = <span>连接中…</span>;
  }
  return <div className="px-4 py-3 text-2xs text-ink-faint">{content}</div>;
}

export function Sidebar() {
  // A narrow window (a small screen, or a scaled one) collapses the sidebar
  // without touching the stored setting, until the user opens it.
  const collapsed = useSidebarCollapsed();
  const { pathname } = useLocation();

  return (
    <aside
      className={cx(
        "flex h-full shrink-0 flex-col border-r bg-bg-2",
        "transition-[width] duration-(--zf-dur-base) ease-zf",
        collapsed ? "w-[64px]" : "w-(--zf-sidebar-w)",
      )}
    >
      <div className="flex items-center gap-2 p-4">
        <Sparkles size={20} className="shrink-0 text-gold" aria-hidden="true" />
        {!collapsed && <span className="truncate text-lg font-semibold">禅叠馆</span>}
      </div>
      <nav aria-label="主导航" className="flex flex-col gap-1 px-2">
        {NAV_ITEMS.map((item) => {
          const active = isLinkActive(item, pathname);
          const Icon = item.icon;
          return (
            <Link
              key={item.path}
              to={item.path + rememberedSearch(item.path)}
              aria-current={active ? "page" : undefined}
              aria-label={collapsed ? item.label : undefined}
              title={collapsed ? item.label : undefined}
              className={cx(
                "flex items-center gap-3 rounded-md px-3 py-2 text-base",
                "transition-colors duration-(--zf-dur-fast)",
                active ? "bg-acc-soft text-acc" : "text-ink-dim hover:bg-panel hover:text-ink",
              )}
            >
              <Icon size={16} className="shrink-0" aria-hidden="true" />
              {!collapsed && <span className="min-w-0 truncate">{item.label}</span>}
            </Link>
          );
        })}
      </nav>
      <div className="mt-auto flex flex-col">
        <QuitButton collapsed={collapsed} />
        <SidebarFooter />
      </div>
    </aside>
  );
}
