// The one rule for the name a game is shown and copied by: poster, menu,
// dialog and "复制游戏名" all ask here, so they never disagree.

interface NamedGame {
  name: string | null;
  nameZh?: string | null;
}

function present(text: string | null | undefined): text is string {
  return text != null && text.trim() !== "";
}

/**
 * The game's shown name: with Chinese names on (the "中文名" setting) the
 * Chinese name first, else the name; the other one when the first is missing
 * or blank; null when the game has neither.
 */
export function shownName(game: NamedGame, chineseNames = false): string | null {
  const [first, second] = chineseNames ? [game.nameZh, game.name] : [game.name, game.nameZh];
  if (present(first)) return first;
  if (present(second)) return second;
  return null;
}

/** The shown name, or "#" and the appid for a game without any name. */
export function fallbackLabel(game: NamedGame & { appid: number }, chineseNames = false): string {
  return shownName(game, chineseNames) ?? `#${game.appid}`;
}
