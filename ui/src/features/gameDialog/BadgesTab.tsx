import type { ReactNode } from "react";
import { Award, ExternalLink } from "lucide-react";
import { useAchievements, useBadges } from "@/api";
import { openExternal, percentOf } from "@/shared";
import { Badge, Button, MissingValue, QueryErrorState, Spinner } from "@/app";
import { communityAchievementsUrl, communityCardsUrl } from "./achievements";
import { InfoRow } from "./InfoRow";

const ACCOUNT_DATA_NOTE =
  "徽章等级、卡牌持有数与可合成次数属于账号级社区数据，要登录 Steam 才能看到；禅叠馆不登录、不上传，所以这里只显示公开信息和这台电脑上的成就进度。";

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
  if (badges.isError) return <QueryErrorState error={badges.error} onRetry={() => void badges.refetch()} />;

  const report = badges.data;
  const local = achievements.data;
  let unlockedValue: ReactNode = <MissingValue />;
  if (local && local.unlocked != null) {
    const pct = percentOf(local.unlocked, local.total);
    unlockedValue = pct != null ? `${local.unlocked} · ${pct}%` : String(local.unlocked);
  }
  // Achievements this machine has a record of tell that the game has them,
  // and how many, where the store's data says nothing.
  const localTotal = local && local.total > 0 ? local.total : null;
  const hasAchievements = report.hasAchievements ?? (localTotal != null || (local?.unlocked ?? 0) > 0 ? true : null);
  const achievementsTotal = report.achievementsTotal ?? localTotal;

  return (
    <div className="flex flex-col gap-3">
      <div className="rounded-md border border-line bg-panel-2 p-3">
        <div className="mb-2 flex items-center gap-2 text-sm text-ink">
          <Award size={16} aria-hidden="true" className="text-gold" />
          这款游戏的卡牌 / 徽章体系
        </div>
        <InfoRow label="集换式卡牌" value={<SupportMark value={report.hasCards} />} />
        <InfoRow label="Steam 成就" value={<SupportMark value={hasAchievements} />} />
        <InfoRow label="成就总数" value={achievementsTotal ?? <MissingValue />} />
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
