// The game menu's items and its keyboard walk, kept apart from the component.
import { fallbackLabel, shownName } from "@/features/gameDialog";
import { type OrganisedGame } from "./organise";
import { canPlay } from "@/shared";

export type MenuItemId =
  | "play"
  | "install"
  | "detail"
  | "achievements"
  | "badges"
  | "store"
  | "folder"
  | "favourite"
  | "hide"
  | "copyAppid"
  | "copyName";
export type MenuIconName =
  | "play"
  | "download"
  | "info"
  | "trophy"
  | "award"
  | "external"
  | "folder"
  | "star"
  | "hide"
  | "copy"
  | "layers";

export interface MenuItem {
  id: MenuItemId;
  label: string;
  icon: MenuIconName;
  hint: string | null;
  separatorAbove: boolean;
  disabled: boolean;
}

interface MenuGame {
  appid: number;
  name: string | null;
  nameZh: string | null;
  installed?: boolean | null;
  installState?: string | null;
}

/** The user's marks on the game the menu is for. */
export interface MenuMarks {
  favourite: boolean;
  hidden: boolean;
}

/** The text "复制游戏名" copies: the shown name; empty when the game has no name at all. */
export function copyableName(game: MenuGame, chineseNames = false): string {
  return shownName(game, chineseNames) ?? "";
}

export function menuItems(game: MenuGame, chineseNames = false, marks: MenuMarks = { favourite: false, hidden: false }): MenuItem[] {
  const appid = String(game.appid);
  const playable = canPlay(game as OrganisedGame);
  return [
    playable
      ? { id: "play", label: "开始游戏", icon: "play", hint: "交给 Steam", separatorAbove: false, disabled: false }
      : { id: "install", label: "安装", icon: "download", hint: "交给 Steam", separatorAbove: false, disabled: false },
    { id: "detail", label: "游戏详情", icon: "info", hint: `#${appid}`, separatorAbove: true, disabled: false },
    { id: "achievements", label: "查看成就", icon: "trophy", hint: "本机缓存 · 离线", separatorAbove: false, disabled: false },
    { id: "badges", label: "卡牌与徽章", icon: "award", hint: "公开信息", separatorAbove: false, disabled: false },
    { id: "store", label: "打开 Steam 商店页", icon: "external", hint: null, separatorAbove: true, disabled: false },
    { id: "folder", label: "打开安装目录", icon: "folder", hint: null, separatorAbove: false, disabled: game.installed !== true },
    { id: "favourite", label: marks.favourite ? "取消收藏" : "收藏", icon: "star", hint: null, separatorAbove: true, disabled: false },
    { id: "hide", label: marks.hidden ? "取消隐藏" : "隐藏", icon: "hide", hint: null, separatorAbove: false, disabled: false },
    { id: "copyAppid", label: "复制 appid", icon: "copy", hint: appid, separatorAbove: true, disabled: false },
    { id: "copyName", label: "复制游戏名", icon: "layers", hint: null, separatorAbove: false, disabled: copyableName(game, chineseNames) === "" },
  ];
}

/** The menu's heading: the game's shown name, else "#" and the appid. */
export function menuHeading(game: MenuGame, chineseNames = false): string {
  return fallbackLabel(game, chineseNames);
}

/**
 * The next enabled item after `from` in `direction` (1 down, -1 up), wrapping
 * around. When no other item is enabled the highlight stays where it is.
 */
export function nextEnabled(items: readonly { disabled: boolean }[], from: number, direction: 1 | -1): number {
  const count = items.length;
  for (let step = 1; step < count; step++) {
    const index = (((from + direction * step) % count) + count) % count;
    if (!items[index].disabled) return index;
  }
  return from;
}
