import { ExternalLink } from "lucide-react";
import { type SteamGame } from "@/api";
import {
  chineseSupportText,
  deckLabel,
  featuresOf,
  formatHours,
  formatLocalTime,
  formatSize,
  genresOf,
  installStateText,
  isShortcut,
  openExternal,
  releaseDateText,
  reviewPercentOf,
  storeUrl,
} from "@/shared";
import { Button, MissingValue } from "@/app";
import { InfoRow } from "./InfoRow";

function yesNo(value: boolean | null, yes: string, no: string) {
  if (value == null) return <MissingValue />;
  return value ? yes : no;
}

function names(list: readonly string[] | undefined) {
  return list === undefined || list.length === 0 ? <MissingValue /> : list.join("、");
}

function licenceText(game: SteamGame) {
  if (game.familyShared == null) return <MissingValue />;
  return game.familyShared ? "家庭共享（别的账号的许可）" : "自己的许可";
}

/** What the app-information cache says of the game: genres, features, makers, release, reviews, Deck, Chinese. */
function FactRows({ game }: { game: SteamGame }) {
  const review = reviewPercentOf(game);
  return (
    <>
      <InfoRow label="类型" value={names(genresOf(game))} />
      <InfoRow label="功能" value={names(featuresOf(game))} />
      <InfoRow label="开发商" value={names(game.developers)} />
      <InfoRow label="发行商" value={names(game.publishers)} />
      <InfoRow label="发行日期" value={releaseDateText(game) ?? <MissingValue />} />
      <InfoRow label="好评率" value={review === null ? <MissingValue /> : `${review}%`} />
      <InfoRow label="Steam Deck" value={deckLabel(game) ?? <MissingValue label="未评测" />} />
      <InfoRow label="简体中文" value={chineseSupportText(game) ?? <MissingValue />} />
    </>
  );
}

/** The fields of the library record and the store link. */
export function DetailTab({ game }: { game: SteamGame }) {
  const shortcut = isShortcut(game);
  return (
    <div>
      <InfoRow label="游玩时长" value={game.playtimeMinutes == null ? <MissingValue /> : formatHours(game.playtimeMinutes)} />
      <InfoRow label="最近游玩" value={formatLocalTime(game.lastPlayedAt) || <MissingValue />} />
      <InfoRow label="安装状态" value={installStateText(game) ?? <MissingValue />} />
      {shortcut ? (
        <InfoRow label="来源" value="非 Steam 游戏，由你添加到 Steam 里" />
      ) : (
        <>
          <InfoRow label="账号拥有" value={yesNo(game.steamOwned, "拥有", "未拥有")} />
          <InfoRow label="许可来源" value={licenceText(game)} />
        </>
      )}
      <InfoRow label="安装目录" value={game.installDir ?? <MissingValue />} />
      <InfoRow label="磁盘占用" value={game.sizeOnDisk == null ? <MissingValue /> : formatSize(game.sizeOnDisk)} />
      {shortcut ? null : <FactRows game={game} />}
      {shortcut ? null : (
        <div className="mt-4">
          <Button variant="outline" size="sm" onClick={() => void openExternal(storeUrl(game.appid))}>
            <ExternalLink size={14} aria-hidden="true" />
            打开 Steam 商店页
          </Button>
        </div>
      )}
    </div>
  );
}
