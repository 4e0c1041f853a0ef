import { useState } from "react";
import { ExternalLink, Trophy } from "lucide-react";
import { type AchievementItem, useAchievements } from "@/api";
import { formatUnlockTime, openExternal, percentOf } from "@/shared";
import { Badge, Button, EmptyState, MissingValue, QueryErrorState, Spinner } from "@/app";
import {
  achievementDescription,
  achievementIcon,
  achievementTitle,
  communityAchievementsUrl,
  filterAchievements,
  type AchievementFilter,
} from "./achievements";

const FILTERS: { id: AchievementFilter; label: (total: number) => string }[] = [
  { id: "all", label: (total) => `全部 ${total}` },
  { id: "unlocked", label: () => "已解锁" },
  { id: "locked", label: () => "未解锁" },
  { id: "hidden", label: () => "隐藏" },
];

function AchievementIcon({ item }: { item: AchievementItem }) {
  const [failed, setFailed] = useState<string | null>(null);
  const url = achievementIcon(item);
  const locked = item.unlocked === false;
  return (
    <div className="h-10 w-10 shrink-0 overflow-hidden rounded-sm bg-bg-2">
      {url != null && failed !== url ? (
        <img
          src={url}
          alt=""
          loading="lazy"
          decoding="async"
          onError={() => setFailed(url)}
          className={`h-full w-full object-cover ${locked ? "opacity-45 grayscale" : ""}`}
        />
      ) : null}
    </div>
  );
}

function AchievementRow({ item }: { item: AchievementItem }) {
  const unlocked = item.unlocked === true;
  return (
    <li
      className={`flex items-start gap-3 rounded-md border border-line p-2 ${unlocked ? "bg-acc-soft" : "bg-panel-2"}`}
    >
      <AchievementIcon item={item} />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <span className="truncate text-sm text-ink">{achievementTitle(item)}</span>
          {item.hidden ? <Badge>隐藏</Badge> : null}
          {item.unlocked == null ? <Badge>状态未知</Badge> : null}
        </div>
        <div className="text-2xs text-ink-dim">{achievementDescription(item)}</div>
        {item.unlockTs ? <div className="mt-1 text-2xs text-ink-faint">解锁于 {formatUnlockTime(item.unlockTs)}</div> : null}
      </div>
    </li>
  );
}

/** Achievements from the local cache with their progress and filters. */
export function AchievementsTab({ appid }: { appid: number }) {
  const query = useAchievements(appid);
  const [filter, setFilter] = useState<AchievementFilter>("all");

  if (query.isPending) return <Spinner label="读取成就记录…" />;
  if (query.isError) return <QueryErrorState error={query.error} onRetry={() => void query.refetch()} />;

  const report = query.data;
  if (!report || !report.available) {
    return (
      <EmptyState
        title="这台电脑上还没有这款游戏的成就记录"
        hint={report?.note ?? "先在 Steam 里启动一次这款游戏，或打开它的成就页，之后再来看。"}
        action={
          <Button variant="outline" size="sm" onClick={() => void openExternal(communityAchievementsUrl(appid))}>
            <ExternalLink size={14} aria-hidden="true" />
            去社区成就页
          </Button>
        }
      />
    );
  }

  const pct = percentOf(report.unlocked, report.total);
  const shown = filterAchievements(report.items, filter);

  return (
    <div className="flex flex-col gap-3">
      <div className="rounded-md border border-line bg-panel-2 p-3">
        <div className="flex items-baseline justify-between">
          <span className="flex items-center gap-2 text-sm text-ink">
            <Trophy size={16} aria-hidden="true" className="text-gold" />
            解锁进度
          </span>
          {report.unlocked == null ? (
            <MissingValue label={`未知 / ${report.total}`} />
          ) : (
            <span className="text-sm text-ink" data-testid="achievement-progress">
              {report.unlocked} / {report.total}
              {pct != null ? <span className="ml-2 text-ink-faint">{pct}%</span> : null}
            </span>
          )}
        </div>
        {pct == null ? (
          <div className="mt-2 text-2xs text-ink-faint">{report.note ?? "这台电脑上没有解锁记录，解锁状态未知。"}</div>
        ) : (
          <div className="mt-2 h-1.5 rounded-full bg-bg-2" role="presentation">
            <div className="h-full rounded-full bg-acc" style={{ width: `${pct}%` }} />
          </div>
        )}
      </div>
      <div className="flex flex-wrap gap-1" role="group" aria-label="成就筛选">
        {FILTERS.map(({ id, label }) => (
          <button
            key={id}
            type="button"
            aria-pressed={filter === id}
            onClick={() => setFilter(id)}
            className={`rounded-md px-2 py-1 text-xs ${
              filter === id ? "bg-acc-soft text-acc" : "text-ink-faint hover:bg-panel-2"
            }`}
          >
            {label(report.total)}
          </button>
        ))}
      </div>
      {shown.length === 0 ? (
        <EmptyState title="这个筛选下没有成就" />
      ) : (
        <ul className="flex flex-col gap-2" aria-label="成就列表">
          {shown.map((item) => (
            <AchievementRow key={`${item.group}:${item.bit}`} item={item} />
          ))}
        </ul>
      )}
    </div>
  );
}
