import { Boxes, Compass, LayoutGrid, LibraryBig, Settings, type LucideIcon } from "lucide-react";

type LinkMatch = "exact" | "prefix";

export interface NavItem {
  path: string;
  label: string;
  icon: LucideIcon;
  match: LinkMatch;
}

/** The five routes in sidebar order. */
export const NAV_ITEMS: readonly NavItem[] = [
  { path: "/", label: "概览", icon: LayoutGrid, match: "exact" },
  { path: "/library", label: "游戏库", icon: LibraryBig, match: "prefix" },
  { path: "/collections", label: "分类夹", icon: Boxes, match: "prefix" },
  { path: "/platforms", label: "多平台", icon: Compass, match: "prefix" },
  { path: "/settings", label: "设置", icon: Settings, match: "prefix" },
];

/**
 * An exact link is active only on its own path; a prefix link also on every
 * path below it ("/library/x" but not "/library-x").
 */
export function isLinkActive(item: Pick<NavItem, "path" | "match">, pathname: string): boolean {
  if (pathname === item.path) return true;
  if (item.match === "exact") return false;
  return pathname.startsWith(`${item.path}/`);
}
