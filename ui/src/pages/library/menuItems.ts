// The game menu's items and its keyboard walk, kept apart from the component.

export type MenuItemId = "detail" | "achievements" | "badges" | "store" | "copyAppid" | "copyName";
export type MenuIconName = "info" | "trophy" | "award" | "external" | "copy" | "layers";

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
}

/** The text "复制游戏名" copies: the name, else the Chinese name; empty when neither is usable. */
export function copyableName(game: MenuGame): string {
  return (game.name ?? game.nameZh) ?? "";
}

export function menuItems(game: MenuGame): MenuItem[] {
  const appid = String(game.appid);
  return [
    { id: "detail", label: "游戏详情", icon: "info", hint: `#${appid}`, separatorAbove: false, disabled: false },
    { id: "achievements", label: "查看成就", icon: "trophy", hint: "本机缓存 · 离线", separatorAbove: false, disabled: false },
    { id: "badges", label: "卡牌与徽章", icon: "award", hint: "公开元数据", separatorAbove: false, disabled: false },
    { id: "store", label: "打开 Steam 商店页", icon: "external", hint: null, separatorAbove: true, disabled: false },
    { id: "copyAppid", label: "复制 appid", icon: "copy", hint: appid, separatorAbove: true, disabled: false },
    { id: "copyName", label: "复制游戏名", icon: "layers", hint: null, separatorAbove: false, disabled: copyableName(game) === "" },
  ];
}

/**
 * The menu's heading: the name, else the Chinese name, else "#" and the
 * appid; with Chinese names on, a non-empty Chinese name comes first.
 */
export function menuHeading(game: MenuGame, chineseNames = false): string {
  if (chineseNames && game.nameZh != null && game.nameZh !== "") return game.nameZh;
  return game.name ?? game.nameZh ?? `#${game.appid}`;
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
