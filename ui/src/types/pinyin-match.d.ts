// The dictionary file of the pinyin-match package: toneless syllable to the
// simplified characters read that way.
declare module "pinyin-match/src/simplified_dict.js" {
  export const dict: Record<string, string>;
}
