import { ExternalLink } from "lucide-react";
import { type SteamGame } from "@/api";
import { formatHours, formatLocalTime, formatSize, installStateText, openExternal, storeUrl } from "@/shared";
import { Button, MissingValue } from "@/app";
import { InfoRow } from "./InfoRow";

function yesNo(value: boolean | null, yes: string, no: string) {
  if (value == null) return <MissingValue />;
  return value ? yes : no;
}

/** The fields of the library record and the store link. */
export function DetailTab({ game }: { game: SteamGame }) {
  return (
    <div>
      <InfoRow label="游玩时长" value={game.playtimeMinutes == null ? <MissingValue /> : formatHours(game.playtimeMinutes)} />
      <InfoRow label="最近游玩" value={formatLocalTime(game.lastPlayedAt) || <MissingValue />} />
      <InfoRow label="安装状态" value={installStateText(game) ?? <MissingValue />} />
      <InfoRow label="本机拥有" value={yesNo(game.steamOwned, "拥有", "未拥有")} />
      <InfoRow label="安装目录" value={game.installDir ?? <MissingValue />} />
      <InfoRow label="磁盘占用" value={game.sizeOnDisk == null ? <MissingValue /> : formatSize(game.sizeOnDisk)} />
      <div className="mt-4">
        <Button variant="outline" size="sm" onClick={() => void openExternal(storeUrl(game.appid))}>
          <ExternalLink size={14} aria-hidden="true" />
          打开 Steam 商店页
        </Button>
      </div>
    </div>
  );
}
