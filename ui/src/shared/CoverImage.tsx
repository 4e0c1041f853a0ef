import { useReducer, useState, type CSSProperties } from "react";
import { STEAM_SHARED_ASSETS_CDN, STEAM_STATIC_CDN } from "./hosts";
import { localCoverUrl, useCoverAccount, type CoverAccount } from "./localCover";

const STATIC_BASE = `${STEAM_STATIC_CDN}/steam/apps/`;
const SHARED_BASE = `${STEAM_SHARED_ASSETS_CDN}/store_item_assets/steam/apps/`;

/** Cover addresses for a Steam app, most wanted first; empty without an appid. */
export function coverCandidates(appid: number | null | undefined): string[] {
  if (typeof appid !== "number" || !(appid > 0)) return [];
  // A game the user added to Steam has an id with the high bit set, which no
  // store app has; the store has no picture of it.
  if (appid >= SHORTCUT_ID_FLOOR) return [];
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
export function coverSources(appid: number | null | undefined, account: CoverAccount): string[] {
  if (typeof appid !== "number" || !(appid > 0)) return [];
  return [localCoverUrl(appid, account), ...coverCandidates(appid)];
}

/** The least id of a non-Steam game added to Steam (its entry's id has the high bit set). */
const SHORTCUT_ID_FLOOR = 0x8000_0000;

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

// The cover addresses that have failed to load this session. A poster that
// scrolls out of view and back, or shows again on another page, skips them
// instead of asking the hosts again; the local address names the account, so
// another account's picture is tried afresh.
const failedSources = new Set<string>();

/** Forgets the failures remembered so far (tests). */
export function forgetCoverFailures(): void {
  failedSources.clear();
}

/**
 * The first cover source that loads; each failed source moves to the next
 * one, and when none is left a gradient block stands in. Failures are
 * remembered for the session. Until the chosen Steam account is known an
 * empty block holds the place (useCoverAccount says why).
 */
export function CoverImage({ appid, alt, className }: CoverImageProps) {
  const account = useCoverAccount();
  // The failures live in failedSources; this only draws again after one.
  const [, noteFailure] = useReducer((failures: number) => failures + 1, 0);
  const [fit, setFit] = useState<{ src: string; fit: "cover" | "contain" } | null>(null);
  if (account === undefined) return <div role="img" aria-label={alt} className={className} />;

  const src = coverSources(appid, account).find((source) => !failedSources.has(source));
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
        failedSources.add(src);
        noteFailure();
      }}
    />
  );
}
