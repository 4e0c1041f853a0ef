import { memo, useCallback, useState } from "react";
import { type PlatformGame } from "@/api";
import { placeholderGradient } from "@/shared";
import { Badge, MissingValue, VirtualGrid } from "@/app";
import { EntryActions } from "./EntryActions";
import { PLATFORM_LAYOUT, entryTitle, mediaKeyHash, platformLabel } from "./platformsView";

function NoCover({ mediaKey }: { mediaKey: string }) {
  return (
    <div
      className="flex h-full w-full items-center justify-center text-2xs text-ink-faint"
      style={{ background: placeholderGradient(mediaKeyHash(mediaKey)) }}
    >
      无封面
    </div>
  );
}

export const PlatformCard = memo(function PlatformCard({ entry, title }: { entry: PlatformGame; title: string }) {
  const [coverFailed, setCoverFailed] = useState(false);
  return (
    // The card is the grid cell's one stop for the keyboard; arrow keys move between cards.
    <div tabIndex={0} data-grid-focus data-media-key={entry.mediaKey} className="overflow-hidden rounded-lg border bg-panel">
      <div className="relative aspect-[3/4] w-full bg-bg-2">
        {entry.coverUrl && !coverFailed ? (
          <img
            src={entry.coverUrl}
            alt=""
            loading="lazy"
            decoding="async"
            onError={() => setCoverFailed(true)}
            className="h-full w-full object-cover"
          />
        ) : (
          <NoCover mediaKey={entry.mediaKey} />
        )}
      </div>
      <div className="flex flex-col gap-1 p-2">
        <div>
          <Badge tone="acc">{platformLabel(entry.source)}</Badge>
        </div>
        <div className="line-clamp-2 text-sm text-ink" title={entry.title}>
          {title}
        </div>
        <div className="flex items-center justify-between gap-2 text-2xs">
          <span className="shrink-0 text-ink-dim">
            {entry.owned == null ? <MissingValue label="归属未知" /> : entry.owned ? "已拥有" : "未拥有"}
          </span>
          {entry.steamOwned === true ? (
            <span className="min-w-0 truncate text-acc" title={entry.steamMatchName ?? ""}>
              Steam 也有
            </span>
          ) : entry.steamOwned === false ? (
            <span className="text-ink-faint">Steam 没有</span>
          ) : (
            <span className="text-ink-faint">Steam 未匹配</span>
          )}
        </div>
        <EntryActions entry={entry} />
      </div>
    </div>
  );
});

export interface PlatformGridProps {
  entries: readonly PlatformGame[];
  steamNames: ReadonlyMap<number, string>;
  /** The entries drawn (in view and near it) changed: [first, end) of `entries`. */
  onDrawnRange: (first: number, end: number) => void;
}

const mediaKeyOf = (entry: PlatformGame) => entry.mediaKey;

/**
 * The platform entries in the virtual grid the wall uses, scrolling with the
 * page: only the rows in view and a few above and below exist, so tens of
 * thousands of entries scroll smoothly.
 */
export function PlatformGrid({ entries, steamNames, onDrawnRange }: PlatformGridProps) {
  const renderEntry = useCallback(
    (entry: PlatformGame) => <PlatformCard entry={entry} title={entryTitle(entry, steamNames)} />,
    [steamNames],
  );
  return (
    <VirtualGrid
      items={entries}
      layout={PLATFORM_LAYOUT}
      itemKey={mediaKeyOf}
      renderItem={renderEntry}
      label="多平台条目"
      scrollsWithPage
      onDrawnRange={onDrawnRange}
    />
  );
}
