import type { SteamGame } from "@/api/types";

/** A library record with every key at a plain value: an owned, installed game named "Game <appid>". */
export function steamGame(appid: number, fields: Partial<SteamGame> = {}): SteamGame {
  return {
    appid,
    name: `Game ${appid}`,
    nameZh: null,
    playtimeMinutes: null,
    lastPlayedAt: null,
    installed: true,
    coverUrl: null,
    steamOwned: true,
    appType: "game",
    installDir: null,
    sizeOnDisk: null,
    ...fields,
  };
}
