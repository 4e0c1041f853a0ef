/**
 * The name a card, menu heading or dialog shows: with Chinese names on (the
 * "中文名" setting), the Chinese name when there is a non-empty one; otherwise
 * the name.
 */
export function shownName(game: { name: string | null; nameZh?: string | null }, chineseNames = false): string | null {
  if (chineseNames && game.nameZh != null && game.nameZh !== "") return game.nameZh;
  return game.name;
}

/** The name a card, menu or dialog shows, or "#" and the appid without one. */
export function fallbackLabel(
  game: { appid: number; name: string | null; nameZh?: string | null },
  chineseNames = false,
): string {
  return shownName(game, chineseNames) ?? `#${game.appid}`;
}
