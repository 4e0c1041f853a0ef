import type { ReactNode } from "react";
import { Award, ExternalLink } from "lucide-react";
import { errorTextOf, useAchievements, useBadges } from "@/api";
import { openExternal, percentOf } from "@/shared";
import { Badge, Button, ErrorState, MissingValue, Spinner } from "@/app";
import { communityAchievementsUrl, communityCardsUrl } from "./achievements";
import { InfoRow } from "./InfoRow";

const ACCOUNT_DATA_NOTE =
  "徽章等级、卡牌持有数与可合成次数属于账号级社区数据，需要 Steam 登录态；桌面端不登录、不上传，因此这里只展示公开元数据与本机成就进度。";

function SupportMark({ value }: { value: boolean | null }) {
  if (value == null) return <MissingValue />;
  return value ? <Badge tone="ok">支持</Badge> : <Badge>不支持</Badge>;
}

/** Public trading-card and achievement facts next to the local progress. */
export function BadgesTab({ appid }: { appid: number }) {
  const badges = useBadges(appid);
  // The same cached report as the achievements tab: one read serves both.
  const achievements = useAchievements(appid);

  if (badges.isPending) return <Spinner label="读取卡牌与徽章信息…" />;
  if (badges.isError) return <ErrorState detail={errorTextOf(badges.error)} onRetry={() => void badges.refetch()} />;

  const report = badges.data;
  const local = achievements.data;
  let unlockedValue: ReactNode = <MissingValue />;
  if (local && local.unlocked != null) {
    const pct = percentOf(local.unlocked, local.total);
    unlockedValue = pct != null ? `${local.unlocked} · ${pct}%` : String(local.unlocked);
  }

  return (
    <div className="flex flex-col gap-3">
      <div className="rounded-md border border-line bg-panel-2 p-3">
        <div className="mb-2 flex items-center gap-2 text-sm text-ink">
          <Award size={16} aria-hidden="true" className="text-gold" />
          这款游戏的卡牌 / 徽章体系
        </div>
        <InfoRow label="集换式卡牌" value={<SupportMark value={report.hasCards} />} />
        <InfoRow label="Steam 成就" value={<SupportMark value={report.hasAchievements} />} />
        <InfoRow label="成就总数（商店）" value={report.achievementsTotal ?? <MissingValue />} />
        <InfoRow label="本机已解锁" value={unlockedValue} />
      </div>
      {report.categories.length > 0 ? (
        <div className="flex flex-wrap gap-1">
          {report.categories.map((category, index) => (
            <Badge key={`${index}:${category}`}>{category}</Badge>
          ))}
        </div>
      ) : null}
      <p className="text-2xs leading-relaxed text-ink-faint">{report.note ?? ACCOUNT_DATA_NOTE}</p>
      <div className="flex flex-wrap gap-2">
        <Button variant="outline" size="sm" onClick={() => void openExternal(report.cardsUrl ?? communityCardsUrl(appid))}>
          <ExternalLink size={14} aria-hidden="true" />
          我的卡牌与徽章
        </Button>
        <Button
          variant="outline"
          size="sm"
          onClick={() => void openExternal(report.achievementsUrl ?? communityAchievementsUrl(appid))}
        >
          <ExternalLink size={14} aria-hidden="true" />
          社区成就页
        </Button>
      </div>
    </div>
  );
}
