// The wall's filters by what a game is (genre, feature, maker, Simplified
// Chinese, Steam Deck, release year, reviews) and by whether it is on this
// machine, and the choices the filter row offers. Pure functions over the
// library records; the facts themselves are read through core's gameFacts.
import {
  featuresOf,
  genresOf,
  hasChinese,
  makersOf,
  ownedNeverInstalled,
  releaseYearOf,
  reviewPercentOf,
} from "@/shared";
import type { SteamGame } from "@/api";

/** The Steam Deck choice: a state, "verified or playable", or "not rated". */
export type DeckChoice = "" | "verified" | "playable" | "works" | "unsupported" | "unknown";
export const DECK_CHOICES: readonly DeckChoice[] = ["", "verified", "playable", "works", "unsupported", "unknown"];

/** The least share of positive reviews; "" for any. */
export type ReviewChoice = "" | "95" | "80" | "70" | "40";
export const REVIEW_CHOICES: readonly ReviewChoice[] = ["", "95", "80", "70", "40"];

export type FactGame = Pick<
  SteamGame,
  | "genres"
  | "features"
  | "developers"
  | "publishers"
  | "releaseDate"
  | "reviewPercent"
  | "deckStatus"
  | "chineseSupport"
  | "steamOwned"
  | "installed"
  | "lastPlayedAt"
  | "playtimeMinutes"
>;

export interface FactFilter {
  /** A genre name, or empty for any. */
  genre: string;
  feature: string;
  /** Part of a developer's or publisher's name, compared without case; empty for any. */
  maker: string;
  /** "支持简体中文": in the interface, the subtitles or the audio. */
  chinese: boolean;
  deck: DeckChoice;
  /** The release year, or null for any. */
  year: number | null;
  review: ReviewChoice;
  /** "只看未安装". */
  notInstalled: boolean;
  /** "拥有但从未安装". */
  neverInstalled: boolean;
}

export const NO_FACT_FILTER: FactFilter = {
  genre: "",
  feature: "",
  maker: "",
  chinese: false,
  deck: "",
  year: null,
  review: "",
  notInstalled: false,
  neverInstalled: false,
};

/** Whether any of the filters is set. */
function isFactFilterSet(filter: FactFilter): boolean {
  return (
    filter.genre !== "" ||
    filter.feature !== "" ||
    filter.maker.trim() !== "" ||
    filter.chinese ||
    filter.deck !== "" ||
    filter.year !== null ||
    filter.review !== "" ||
    filter.notInstalled ||
    filter.neverInstalled
  );
}

function deckMatches(game: FactGame, deck: DeckChoice): boolean {
  const status = game.deckStatus ?? null;
  if (deck === "works") return status === "verified" || status === "playable";
  if (deck === "unknown") return status === null;
  return status === deck;
}

/** One predicate for the filter, with the maker text prepared once. */
function predicateOf(filter: FactFilter): (game: FactGame) => boolean {
  const maker = filter.maker.trim().toLowerCase();
  const least = filter.review === "" ? null : Number(filter.review);
  return (game) => {
    if (filter.notInstalled && game.installed === true) return false;
    if (filter.neverInstalled && !ownedNeverInstalled(game)) return false;
    if (filter.chinese && !hasChinese(game)) return false;
    if (filter.genre !== "" && !genresOf(game).includes(filter.genre)) return false;
    if (filter.feature !== "" && !featuresOf(game).includes(filter.feature)) return false;
    if (filter.deck !== "" && !deckMatches(game, filter.deck)) return false;
    if (filter.year !== null && releaseYearOf(game) !== filter.year) return false;
    if (least !== null && !((reviewPercentOf(game) ?? -1) >= least)) return false;
    if (maker !== "" && !makersOf(game).some((name) => name.toLowerCase().includes(maker))) return false;
    return true;
  };
}

/**
 * The games the filter lets through, in their given order (the wall sorts
 * first). With no filter set, the same array comes back, so that what is
 * worked out from it downstream is kept.
 */
export function filterByFacts<G extends FactGame>(games: readonly G[], filter: FactFilter): readonly G[] {
  if (!isFactFilterSet(filter)) return games;
  return games.filter(predicateOf(filter));
}

/** A choice of the filter row and how many games of the library have it. */
export interface FactChoice<T> {
  value: T;
  count: number;
}

export interface FactChoices {
  /** The most common first; ties by name. */
  genres: FactChoice<string>[];
  features: FactChoice<string>[];
  /** The latest first. */
  years: FactChoice<number>[];
  /** Whether any game has a fact at all (else the row is left out). */
  any: boolean;
}

function counted(counts: Map<string, number>): FactChoice<string>[] {
  const collator = new Intl.Collator("zh-CN");
  return [...counts]
    .map(([value, count]) => ({ value, count }))
    .sort((a, b) => b.count - a.count || collator.compare(a.value, b.value));
}

function add(counts: Map<string, number>, names: readonly string[]) {
  for (const name of names) counts.set(name, (counts.get(name) ?? 0) + 1);
}

/** The genres, features and years the library's games have, for the filter row. */
export function factChoices(games: readonly FactGame[]): FactChoices {
  const genres = new Map<string, number>();
  const features = new Map<string, number>();
  const years = new Map<number, number>();
  let any = false;
  for (const game of games) {
    add(genres, genresOf(game));
    add(features, featuresOf(game));
    const year = releaseYearOf(game);
    if (year !== null) years.set(year, (years.get(year) ?? 0) + 1);
    any ||=
      year !== null ||
      game.chineseSupport != null ||
      game.deckStatus != null ||
      reviewPercentOf(game) !== null ||
      makersOf(game).length > 0;
  }
  any ||= genres.size > 0 || features.size > 0;
  return {
    genres: counted(genres),
    features: counted(features),
    years: [...years].map(([value, count]) => ({ value, count })).sort((a, b) => b.value - a.value),
    any,
  };
}
