// Pictures that only the page's own session may see (a player's screenshots):
// the native side serves them on the same checks as the commands, so they
// are fetched with the session's token and shown from an object address that
// lives as long as the element showing it.
import { useEffect, useState } from "react";
import { sessionToken } from "./session";

/**
 * Whether an address the native side gave may be fetched with the session's
 * token: only a path of the page's own origin under /v1/, never another host.
 */
export function isPrivatePicturePath(path: string): boolean {
  return path.startsWith("/v1/");
}

/** Fetches a picture; answers an object address, or null when it could not be had. */
export type PictureLoader = (path: string) => Promise<string | null>;

async function fetchPicture(path: string): Promise<string | null> {
  if (!isPrivatePicturePath(path)) return null;
  try {
    const token = await sessionToken();
    const response = await fetch(path, {
      headers: token ? { Authorization: `Bearer ${token}` } : {},
      cache: "no-store",
    });
    if (!response.ok) return null;
    return URL.createObjectURL(await response.blob());
  } catch {
    return null;
  }
}

let loader: PictureLoader = fetchPicture;

/** Replaces how pictures are fetched; for tests. */
export function setPictureLoaderForTesting(next: PictureLoader | null): void {
  loader = next ?? fetchPicture;
}

function release(url: string | null) {
  if (url !== null && url.startsWith("blob:") && typeof URL.revokeObjectURL === "function") URL.revokeObjectURL(url);
}

export type PictureState = { status: "loading" | "failed"; url: null } | { status: "ready"; url: string };

/** The picture at `path` (null: none asked for), fetched once per path and let go when no longer shown. */
export function usePrivatePicture(path: string | null): PictureState {
  // The answer for one path; for any other path the picture is still loading.
  const [state, setState] = useState<{ path: string | null; picture: PictureState }>({ path: null, picture: { status: "loading", url: null } });
  useEffect(() => {
    if (path === null) return;
    let alive = true;
    let url: string | null = null;
    void loader(path).then((loaded) => {
      url = loaded;
      if (!alive) {
        release(loaded);
        return;
      }
      setState({ path, picture: loaded === null ? { status: "failed", url: null } : { status: "ready", url: loaded } });
    });
    return () => {
      alive = false;
      release(url);
    };
  }, [path]);
  return state.path === path ? state.picture : { status: "loading", url: null };
}
