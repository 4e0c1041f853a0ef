// Pinyin search over Chinese game names. The readings come from the
// simplified-character dictionary of the pinyin-match package (the 6,763
// characters of GB 2312, every reading of the 600-odd characters that have
// several), about 17 KB compressed. Each name is turned into its syllables
// once per library; a keystroke then only compares strings.
import { dict } from "pinyin-match/src/simplified_dict.js";

/** Toneless readings of each character the dictionary knows. */
const readingsOf: ReadonlyMap<string, readonly string[]> = (() => {
  const map = new Map<string, string[]>();
  for (const [syllable, characters] of Object.entries(dict)) {
    for (const character of characters) {
      const known = map.get(character);
      if (known === undefined) map.set(character, [syllable]);
      else if (!known.includes(syllable)) known.push(syllable);
    }
  }
  return map;
})();

/** The dictionary's readings of one character; empty when it has none. */
export function pinyinReadings(character: string): readonly string[] {
  return readingsOf.get(character) ?? [];
}

/**
 * A name prepared for pinyin queries: the texts of its full pinyin and of its
 * initials, one per choice of readings. A name whose characters allow more
 * than MAX_VARIANTS choices keeps the choices per character instead
 * (`fullParts`, `initialParts`), walked at query time.
 */
export interface PinyinKey {
  full: readonly string[];
  initials: readonly string[];
  fullParts: readonly (readonly string[])[] | null;
  initialParts: readonly (readonly string[])[] | null;
}

const MAX_VARIANTS = 16;
const LATIN_OR_DIGIT = /[a-z0-9]/;

/** Every text made of one entry per part, or null when there would be more than MAX_VARIANTS. */
function variants(parts: readonly (readonly string[])[]): string[] | null {
  let texts = [""];
  for (const part of parts) {
    if (part.length === 1) {
      for (let i = 0; i < texts.length; i++) texts[i] += part[0];
      continue;
    }
    if (texts.length * part.length > MAX_VARIANTS) return null;
    texts = texts.flatMap((text) => part.map((entry) => text + entry));
  }
  return texts;
}

/**
 * Syllables of a name: each known character gives its readings, letters and
 * digits stand for themselves, everything else (blanks, punctuation, unknown
 * characters) is left out, so that "aierdeng" matches "艾尔登法环".
 */
export function pinyinKey(name: string): PinyinKey {
  const fullParts: string[][] = [];
  const initialParts: string[][] = [];
  for (const character of name.toLowerCase()) {
    const readings = readingsOf.get(character);
    if (readings !== undefined) {
      fullParts.push([...readings]);
      initialParts.push([...new Set(readings.map((reading) => reading[0]))]);
    } else if (LATIN_OR_DIGIT.test(character)) {
      fullParts.push([character]);
      initialParts.push([character]);
    }
  }
  const full = variants(fullParts);
  const initials = variants(initialParts);
  return {
    full: full ?? [],
    initials: initials ?? [],
    fullParts: full === null ? fullParts : null,
    initialParts: initials === null ? initialParts : null,
  };
}

/**
 * True when `query` is a substring of the parts' text for some choice of one
 * entry per part. The match may start and end inside an entry.
 */
function containsInSomeReading(parts: readonly (readonly string[])[], query: string): boolean {
  // Continues matching query[at..] from the start of part `index`.
  const continueAt = (index: number, at: number): boolean => {
    if (at === query.length) return true;
    if (index === parts.length) return false;
    const rest = query.length - at;
    for (const entry of parts[index]) {
      if (rest <= entry.length) {
        if (entry.startsWith(query.slice(at))) return true;
      } else if (query.startsWith(entry, at) && continueAt(index + 1, at + entry.length)) {
        return true;
      }
    }
    return false;
  };
  const first = query[0];
  for (let index = 0; index < parts.length; index++) {
    for (const entry of parts[index]) {
      for (let offset = entry.indexOf(first); offset !== -1; offset = entry.indexOf(first, offset + 1)) {
        const tail = entry.slice(offset);
        if (tail.length >= query.length) {
          if (tail.startsWith(query)) return true;
        } else if (query.startsWith(tail) && continueAt(index + 1, tail.length)) {
          return true;
        }
      }
    }
  }
  return false;
}

/** Queries the pinyin search takes: Latin letters, maybe with digits. */
export function isPinyinQuery(query: string): boolean {
  return /^[a-z0-9]+$/.test(query) && /[a-z]/.test(query);
}

/**
 * True when `query` (lower-case letters and digits, no blanks) is a substring
 * of the name's full pinyin or of its syllables' initials, under any reading
 * the dictionary knows.
 */
export function pinyinMatches(key: PinyinKey, query: string): boolean {
  if (query === "") return true;
  for (const text of key.full) if (text.includes(query)) return true;
  for (const text of key.initials) if (text.includes(query)) return true;
  if (key.fullParts !== null && containsInSomeReading(key.fullParts, query)) return true;
  return key.initialParts !== null && containsInSomeReading(key.initialParts, query);
}
