import { memo, useCallback, useEffect, useState, type ReactNode } from "react";
import { isPrivatePicturePath, launcherLabel, usePrivatePicture, type PlatformGame } from "@/api";
import {
  coverFit,
  isOnSteam,
  localCoverUrl,
  placeholderGradient,
  steamMatchOf,
  useCoverAccount,
  type CoverAccount,
  type PlatformCard as Card,
} from "@/shared";
import { Badge, MissingValue, VirtualGrid } from "@/app";
import { EntryActions } from "./EntryActions";
import { PLATFORM_LAYOUT, entryTitle, launcherMarkTexts, mediaKeyHash, platformLabel } from "./platformsView";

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

/** What the card says of Steam: the same game there, maybe a game of its series, none, or not matched. */
function SteamLine({ entry }: { entry: PlatformGame }) {
  if (isOnSteam(entry)) {
    return (
      <span className="min-w-0 truncate text-acc" title={entry.steamMatchName ?? ""}>
        Steam 也有
      </span>
    );
  }
  if (steamMatchOf(entry) === "likely" && entry.steamMatchName) {
    return (
      <span className="min-w-0 truncate text-ink-faint" title={`名字只有一部分对上，不一定是同一款：${entry.steamMatchName}`}>
        可能是 Steam 的《{entry.steamMatchName}》
      </span>
    );
  }
  if (entry.steamOwned === false) return <span className="text-ink-faint">Steam 没有</span>;
  return <span className="text-ink-faint">Steam 未匹配</span>;
}

/**
 * The pictures tried for an entry's cover, first first: the cover the Steam
 * client keeps on this machine for the game the entry surely is (no
 * network), then the store's own picture. Undefined while the local cover
 * waits for the chosen Steam account (useCoverAccount).
 */
function entryCovers(
  entry: Pick<PlatformGame, "coverUrl" | "steamOwned" | "steamAppId" | "steamMatch">,
  account: CoverAccount | undefined,
): string[] | undefined {
  const covers: string[] = [];
  if (isOnSteam(entry) && entry.steamAppId != null && entry.steamAppId > 0) {
    if (account === undefined) return undefined;
    covers.push(localCoverUrl(entry.steamAppId, account));
  }
  if (entry.coverUrl) covers.push(entry.coverUrl);
  return covers;
}

/**
 * A cover the native side serves only to the page's own session (one a
 * launcher keeps on this computer): fetched with the session's token, then
 * shown like any other; a failed fetch counts as a picture that failed.
 */
function PrivateCover({
  path,
  onError,
  children,
}: {
  path: string;
  onError: (path: string) => void;
  children: (src: string) => ReactNode;
}) {
  const picture = usePrivatePicture(path);
  useEffect(() => {
    if (picture.status === "failed") onError(path);
  }, [picture.status, onError, path]);
  return picture.status === "ready" ? children(picture.url) : null;
}

/** The first of the entry's covers that loads, a landscape one shown whole; "无封面" when none does. */
function EntryCover({ entry }: { entry: PlatformGame }) {
  const covers = entryCovers(entry, useCoverAccount());
  // By address, so that another account's local cover is tried afresh.
  const [failed, setFailed] = useState<ReadonlySet<string>>(() => new Set());
  const [shownWhole, setShownWhole] = useState<string | null>(null);
  const fail = useCallback((cover: string) => setFailed((before) => new Set(before).add(cover)), []);
  if (covers === undefined) return null;
  const src = covers.find((cover) => !failed.has(cover));
  if (src === undefined) return <NoCover mediaKey={entry.mediaKey} />;
  const contain = shownWhole === src;
  const picture = (url: string) => (
    <img
      key={src}
      src={url}
      alt=""
      loading="lazy"
      decoding="async"
      onLoad={(event) => setShownWhole(coverFit(event.currentTarget) === "contain" ? src : null)}
      onError={() => fail(src)}
      data-fit={contain ? "contain" : undefined}
      className={`h-full w-full ${contain ? "object-contain" : "object-cover"}`}
    />
  );
  if (isPrivatePicturePath(src)) {
    return (
      <PrivateCover key={src} path={src} onError={fail}>
        {picture}
      </PrivateCover>
    );
  }
  return picture(src);
}

/** The launcher's own tags and marks of the game, which the page shows but cannot change. */
function LauncherMarks({ entry }: { entry: PlatformGame }) {
  const marks = launcherMarkTexts(entry);
  const tags = entry.tags ?? [];
  if (marks.length === 0 && tags.length === 0) return null;
  const launchers = (entry.marksBy ?? []).map(launcherLabel).join("、") || "启动器";
  return (
    <div className="flex flex-col gap-0.5 text-2xs text-ink-faint">
      {tags.length > 0 ? (
        <ul className="flex gap-1 overflow-hidden whitespace-nowrap" title={tags.join("、")} aria-label={`${launchers} 里的标签`}>
          {tags.map((tag) => (
            <li key={tag}>#{tag}</li>
          ))}
        </ul>
      ) : null}
      {marks.map((text) => (
        <span key={text} title={`这是 ${launchers} 自己的标记，只能在 ${launchers} 里修改`}>
          {text}
        </span>
      ))}
    </div>
  );
}

const PlatformCard = memo(function PlatformCard({ card, title }: { card: Card; title: string }) {
  const { entry, editions } = card;
  return (
    // The card is the grid cell's one stop for the keyboard; arrow keys move between cards.
    <div tabIndex={0} data-grid-focus data-media-key={entry.mediaKey} className="overflow-hidden rounded-lg border bg-panel">
      <div className="relative aspect-[3/4] w-full bg-bg-2">
        <EntryCover entry={entry} />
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
          <SteamLine entry={entry} />
        </div>
        <LauncherMarks entry={entry} />
        {editions.length > 1 ? (
          <div className="text-2xs text-ink-faint" title={editions.map((edition) => edition.title).join("\n")}>
            {editions.length} 个版本
          </div>
        ) : null}
        <EntryActions entry={entry} />
      </div>
    </div>
  );
});

export interface PlatformGridProps {
  cards: readonly Card[];
  steamNames: ReadonlyMap<number, string>;
  /** The cards drawn (in view and near it) changed: [first, end) of `cards`. */
  onDrawnRange: (first: number, end: number) => void;
}

const mediaKeyOf = (card: Card) => card.entry.mediaKey;

/**
 * The platform entries in the virtual grid the wall uses, scrolling with the
 * page: only the rows in view and a few above and below exist, so tens of
 * thousands of entries scroll smoothly.
 */
export function PlatformGrid({ cards, steamNames, onDrawnRange }: PlatformGridProps) {
  const renderEntry = useCallback(
    (card: Card) => <PlatformCard card={card} title={entryTitle(card.entry, steamNames)} />,
    [steamNames],
  );
  return (
    <VirtualGrid
      items={cards}
      layout={PLATFORM_LAYOUT}
      itemKey={mediaKeyOf}
      renderItem={renderEntry}
      label="多平台条目"
      scrollsWithPage
      onDrawnRange={onDrawnRange}
    />
  );
}
