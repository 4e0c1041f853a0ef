// The launchers of this computer as the Platforms page and the Overview list them.

export interface LauncherCount {
  launcher: string;
  count: number;
  /** The play time the launcher recorded for these games, minutes. */
  playtimeMinutes: number;
}

/** Games per launcher that installed them here (installedBy), in the order each launcher first occurs. */
export function countByLauncher(
  games: readonly { installedBy?: string | null; playtimeMinutes: number | null }[],
): LauncherCount[] {
  const counts = new Map<string, LauncherCount>();
  for (const game of games) {
    if (game.installedBy == null) continue;
    const slot = counts.get(game.installedBy) ?? { launcher: game.installedBy, count: 0, playtimeMinutes: 0 };
    slot.count += 1;
    slot.playtimeMinutes += game.playtimeMinutes ?? 0;
    counts.set(game.installedBy, slot);
  }
  return Array.from(counts.values());
}
