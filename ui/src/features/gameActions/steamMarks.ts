// Steam's own marks: its "favorite" and "hidden" collections. The page shows
// them as marked too, but cannot change them (Steam keeps them), and says
// which marks are Steam's.
import { useMemo } from "react";
import { useCollections, type SteamCollection } from "@/api";
import { useMarksStore } from "./marks";

export interface SteamMarks {
  favourites: ReadonlySet<number>;
  hidden: ReadonlySet<number>;
}

const NONE: ReadonlySet<number> = new Set();

/** The appids of Steam's favourite and hidden collections. */
export function steamMarksOf(collections: readonly SteamCollection[] | undefined): SteamMarks {
  const ids = (id: string) => {
    const found = collections?.find((collection) => collection.id === id);
    return found ? new Set(found.appids) : NONE;
  };
  return { favourites: ids("favorite"), hidden: ids("hidden") };
}

export function useSteamMarks(): SteamMarks {
  const collections = useCollections();
  return useMemo(() => steamMarksOf(collections.data), [collections.data]);
}

export interface AllMarks extends SteamMarks {
  /** The page's own marks and Steam's together: what the wall and every count go by. */
  anyFavourite: ReadonlySet<number>;
  anyHidden: ReadonlySet<number>;
}

export function useAllMarks(): AllMarks {
  const steam = useSteamMarks();
  const favourites = useMarksStore((state) => state.favourites);
  const hidden = useMarksStore((state) => state.hidden);
  return useMemo(
    () => ({
      ...steam,
      anyFavourite: new Set([...favourites, ...steam.favourites]),
      anyHidden: new Set([...hidden, ...steam.hidden]),
    }),
    [steam, favourites, hidden],
  );
}
