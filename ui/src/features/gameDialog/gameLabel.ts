/** The name a card, menu or dialog shows when the game has no name. */
export function fallbackLabel(game: { appid: number; name: string | null }): string {
  return game.name ?? `#${game.appid}`;
}
