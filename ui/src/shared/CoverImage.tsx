import { useState, type CSSProperties } from "react";
import { STEAM_SHARED_ASSETS_CDN, STEAM_STATIC_CDN } from "./hosts";
import { localCoverUrl } from "./localCover";

const STATIC_BASE = `${STEAM_STATIC_CDN}/steam/apps/`;
const SHARED_BASE = `${STEAM_SHARED_ASSETS_CDN}/store_item_assets/steam/apps/`;

/** Cover addresses for a Steam app, most wanted first; empty without an appid. */
export function coverCandidates(appid: number | null | undefined): string[] {
  if (typeof appid !== "number" || !(appid > 0)) return [];
  return [
    `${STATIC_BASE}${appid}/library_600x900.jpg`,
    `${SHARED_BASE}${appid}/library_600x900.jpg`,
    `${STATIC_BASE}${appid}/header.jpg`,
    `${SHARED_BASE}${appid}/header.jpg`,
    `${STATIC_BASE}${appid}/capsule_616x353.jpg`,
    `${STATIC_BASE}${appid}/capsule_231x87.jpg`,
  ];
}

/**
 * What CoverImage walks: the picture the Steam client keeps on this machine
 * first (no network, no waiting), then the remote candidates.
 */
export function coverSources(appid: number | null | undefined): string[] {
  const remote = coverCandidates(appid);
  return remote.length === 0 ? remote : [localCoverUrl(appid as number), ...remote];
}

/** A muted two-hue gradient that tells items without a picture apart. */
export function placeholderGradient(seed: number | null | undefined): string {
  const n = typeof seed === "number" && Number.isFinite(seed) ? seed : 0;
  const hue = (((n * 37) % 360) + 360) % 360;
  const hue2 = (hue + 40) % 360;
  return `linear-gradient(150deg, hsl(${hue}, 26%, 26%), hsl(${hue2}, 22%, 17%))`;
}

/**
 * How a loaded picture fills a poster's box: a portrait one is cropped to
 * fill it, a landscape one (a store header, a wide capsule) is shown whole
 * with bars above and below, so its title is not cut off at both ends.
 */
export function coverFit(picture: Pick<HTMLImageElement, "naturalWidth" | "naturalHeight">): "cover" | "contain" {
  return picture.naturalWidth > picture.naturalHeight ? "contain" : "cover";
}

export interface CoverImageProps {
  appid: number | null | undefined;
  alt: string;
  className?: string;
}

// How many sources of each appid have failed this session. A poster that
// scrolls out of view and back, or shows again on another page, starts where
// the last one gave up instead of asking the hosts again.
const failedSources = new Map<number, number>();

function firstUntried(appid: number | null | undefined): number {
  return typeof appid === "number" ? (failedSources.get(appid) ?? 0) : 0;
}

/** Forgets the failures remembered so far (tests). */
export function forgetCoverFailures(): void {
  failedSources.clear();
}

/**
 * The first cover source that loads; each failed source moves to the next
 * one, and when none is left a gradient block stands in. Failures are
 * remembered for the session.
 */
export function CoverImage({ appid, alt, className }: CoverImageProps) {
  const [state, setState] = useState(() => ({ appid, index: firstUntried(appid) }));
  const [fit, setFit] = useState<{ src: string; fit: "cover" | "contain" } | null>(null);
  // A new appid starts at its first untried candidate, in the same render;
  // the state catches up with it at the next failure, which names the appid.
  const index = state.appid === appid ? state.index : firstUntried(appid);

  const candidates = coverSources(appid);
  const src = candidates[index];
  if (src === undefined) {
    const style: CSSProperties = { background: placeholderGradient(appid) };
    return <div role="img" aria-label={alt} className={className} style={style} />;
  }
  const contain = fit?.src === src && fit.fit === "contain";
  return (
    <img
      key={src}
      src={src}
      alt={alt}
      className={className}
      style={contain ? { objectFit: "contain" } : undefined}
      data-fit={contain ? "contain" : undefined}
      loading="lazy"
      decoding="async"
      onLoad={(event) => setFit({ src, fit: coverFit(event.currentTarget) })}
      onError={() => {
        if (typeof appid === "number") failedSources.set(appid, Math.max(index + 1, failedSources.get(appid) ?? 0));
        setState({ appid, index: index + 1 });
      }}
    />
  );
}
