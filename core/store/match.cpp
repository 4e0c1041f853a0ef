#include "core/store/match.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "core/util/utf8.hpp"

namespace zf::store {
namespace {

bool is_cjk_ideograph(char32_t c) { return c >= 0x4E00 && c <= 0x9FA5; }

bool is_ascii_alnum(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Alphabetic (the Unicode Alphabetic property) or numeric (general category
// Nd, Nl or No).
bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return is_ascii_alnum(c);
  const auto code_point = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(code_point, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(code_point);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Full-width ASCII forms (U+FF01–U+FF5E) as ASCII, so that "ＤＯＯＭ２" and
// "DOOM2" compare alike; the ideographic space is a space.
char32_t fold_width(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFF01 + 0x21;
  if (c == 0x3000) return U' ';
  return c;
}

bool is_article(std::string_view word) { return word == "a" || word == "an" || word == "the"; }

// A break ends a part of a title: any character that is neither a letter or
// digit, a CJK ideograph nor a space (colons, dashes, brackets, "：", "—").
bool is_break(char32_t c) { return c != U' ' && !is_cjk_ideograph(c) && !is_alphanumeric(c); }

// The words of a normalised text.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const auto space = text.find(' ');
    words.push_back(text.substr(0, space));
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return words;
}

std::string joined(std::span<const std::string_view> words) {
  std::string out;
  for (std::string_view word : words) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

void append_part(std::string& out, std::string_view part) {
  if (part.empty()) return;
  if (!out.empty()) out += ' ';
  out += part;
}

// Whether a word ends an edition phrase for certain ("Edition", "GOTY",
// "年度版"…), as opposed to words that only may ("Gold", "HD", "Complete").
bool is_edition_word(std::string_view word) {
  static constexpr std::string_view kWords[] = {"edition", "goty",     "deluxe", "remastered", "remaster",
                                                "definitive", "cut", "year"};
  if (std::ranges::find(kWords, word) != std::end(kWords)) return true;
  return word.ends_with("版") && is_edition_marker_text(word);
}

// Drops the longest run of trailing words that is only edition markers and
// ends in an edition word, keeping at least one word.
std::string without_trailing_edition(std::string_view normalized) {
  const auto words = words_of(normalized);
  if (words.size() < 2 || !is_edition_word(words.back())) return std::string(normalized);
  for (std::size_t keep = 1; keep < words.size(); ++keep) {
    const std::string rest = joined(std::span(words).subspan(keep));
    if (is_edition_marker_text(rest)) return joined(std::span(words).first(keep));
  }
  return std::string(normalized);
}

bool is_cjk_word(std::string_view word) {
  std::size_t pos = 0;
  return !word.empty() && is_cjk_ideograph(next_code_point(word, pos));
}

// A run that cannot name a game alone: numbers, Roman numerals, one letter.
bool names_nothing(std::string_view run) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < run.size(); ++count) next_code_point(run, pos);
  if (count < 2) return true;
  for (std::string_view word : words_of(run)) {
    const bool number = std::ranges::all_of(word, [](char c) { return c >= '0' && c <= '9'; });
    const bool roman = word.size() <= 5 && std::ranges::all_of(word, [](char c) {
                         return c == 'i' || c == 'v' || c == 'x' || c == 'l' || c == 'c';
                       });
    if (!number && !roman) return false;
  }
  return true;
}

}  // namespace

std::string normalize_title(std::string_view text) {
  // Words are the runs of kept characters; every other character (spaces
  // included) ends a word, and the signs © ® ™ vanish without ending one.
  // Each finished word is dropped again when it is an article, so the
  // result is built in one pass over the lower-cased text.
  const std::string lowered = unicode_lower(text);
  std::string out;
  out.reserve(lowered.size());
  std::size_t word_start = std::string::npos;  // where the current word begins in `out`
  char32_t last = 0;                            // the word's last character
  const auto end_word = [&] {
    if (word_start == std::string::npos) return;
    if (is_article(std::string_view(out).substr(word_start))) {
      out.resize(word_start == 0 ? 0 : word_start - 1);
    }
    word_start = std::string::npos;
  };
  for (std::size_t pos = 0; pos < lowered.size();) {
    const char32_t c = fold_width(next_code_point(lowered, pos));
    if (c == 0x00A9 || c == 0x00AE || c == 0x2122) continue;
    const bool cjk = is_cjk_ideograph(c);
    if (!cjk && !is_alphanumeric(c)) {
      end_word();
      continue;
    }
    // Between an ideograph and a Latin letter or digit a new word starts.
    if (word_start != std::string::npos &&
        ((cjk && is_ascii_alnum(last)) || (is_ascii_alnum(c) && is_cjk_ideograph(last)))) {
      end_word();
    }
    if (word_start == std::string::npos) {
      if (!out.empty()) out.push_back(' ');
      word_start = out.size();
    }
    append_utf8(out, c);
    last = c;
  }
  end_word();
  return out;
}

bool is_edition_marker_text(std::string_view normalized) {
  // Normalised forms (lower case, articles dropped, apostrophes split).
  static constexpr std::string_view kMarkers[] = {
      "game of year", "director s cut", "directors cut", "collector s", "collectors", "edition", "deluxe",
      "remastered", "remaster", "definitive", "goty", "complete", "ultimate", "gold", "premium", "enhanced",
      "anniversary", "special", "standard", "digital", "hd", "年度版", "豪华版", "完全版", "终极版", "典藏版",
      "黄金版", "完整版", "重制版", "决定版", "标准版", "数字豪华版", "导演剪辑版", "年度版本"};
  while (!normalized.empty()) {
    bool found = false;
    for (std::string_view marker : kMarkers) {
      if (!normalized.starts_with(marker)) continue;
      const std::string_view after = normalized.substr(marker.size());
      if (!after.empty() && after.front() != ' ') continue;
      normalized = after.empty() ? after : after.substr(1);
      found = true;
      break;
    }
    if (!found) return false;
  }
  return true;
}

namespace {

// The title's pieces between breaks, each normalised, without the trailing
// pieces and words that are only its edition.
std::vector<std::string> edition_free_pieces(std::string_view title) {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t pos = 0; pos < title.size();) {
    const std::size_t start = pos;
    const char32_t c = fold_width(next_code_point(title, pos));
    if (is_break(c) && c != 0x00A9 && c != 0x00AE && c != 0x2122 && c != U'\'' && c != 0x2019) {
      pieces.push_back(normalize_title(piece));
      piece.clear();
    } else {
      piece.append(title.substr(start, pos - start));
    }
  }
  pieces.push_back(normalize_title(piece));
  std::erase_if(pieces, [](const std::string& text) { return text.empty(); });
  // Trailing pieces that are only edition markers go, but never the first.
  while (pieces.size() > 1 && is_edition_marker_text(pieces.back())) pieces.pop_back();
  if (!pieces.empty()) pieces.back() = without_trailing_edition(pieces.back());
  return pieces;
}

std::string joined_pieces(const std::vector<std::string>& pieces) {
  std::string out;
  for (const std::string& text : pieces) append_part(out, text);
  return out;
}

}  // namespace

TitleParts title_parts(std::string_view title) {
  TitleParts parts;
  parts.whole = normalize_title(title);
  const std::vector<std::string> pieces = edition_free_pieces(title);
  parts.edition_free = joined_pieces(pieces);
  for (const std::string& text : pieces) {
    std::vector<std::string_view> run;
    bool run_is_cjk = false;
    const auto finish = [&] {
      if (run.empty()) return;
      std::string run_text = joined(run);
      append_part(run_is_cjk ? parts.chinese : parts.other, run_text);
      parts.runs.push_back(std::move(run_text));
      run.clear();
    };
    for (std::string_view word : words_of(text)) {
      const bool cjk = is_cjk_word(word);
      if (!run.empty() && cjk != run_is_cjk) finish();
      run_is_cjk = cjk;
      run.push_back(word);
    }
    finish();
  }
  return parts;
}

std::string_view match_kind_key(MatchKind kind) { return kind == MatchKind::Exact ? "exact" : "likely"; }

SteamIndex build_steam_index(std::span<const steam::SteamGame> library) {
  SteamIndex index;
  index.by_appid.reserve(library.size());
  index.by_name.reserve(library.size() * 4);
  for (const auto& game : library) {
    if (game.appid == 0) continue;
    index.by_appid.try_emplace(game.appid, game.name.value_or(std::string()));
    for (const auto* title : {&game.name, &game.name_zh}) {
      if (!*title) continue;
      std::string normalized = normalize_title(**title);
      if (normalized.empty()) continue;
      index.by_name.try_emplace(std::move(normalized), game.appid, **title);
    }
  }
  // Then every name without its edition ("Control Ultimate Edition" is also
  // "control"), after all whole names so that another game's own name wins.
  for (const auto& game : library) {
    if (game.appid == 0) continue;
    for (const auto* title : {&game.name, &game.name_zh}) {
      if (!*title) continue;
      std::string edition_free = joined_pieces(edition_free_pieces(**title));
      if (edition_free.empty()) continue;
      index.by_name.try_emplace(std::move(edition_free), game.appid, **title);
    }
  }
  return index;
}

namespace {

using IndexEntry = std::pair<std::uint32_t, std::string>;

const IndexEntry* look_up(const SteamIndex& index, const std::string& normalized) {
  if (normalized.empty()) return nullptr;
  const auto found = index.by_name.find(normalized);
  return found == index.by_name.end() ? nullptr : &found->second;
}

SteamMatch matched(const IndexEntry& entry, MatchKind kind) {
  SteamMatch match;
  match.steam_match_name = entry.second;
  match.steam_app_id = entry.first;
  if (kind == MatchKind::Exact) match.steam_owned = true;
  match.kind = kind;
  return match;
}

SteamMatch match_title(const SteamIndex& index, std::string_view title) {
  if (trim_unicode_space(title).empty()) return {};
  // The whole title first: most titles that match at all match so, and
  // need no splitting.
  if (const IndexEntry* entry = look_up(index, normalize_title(title))) return matched(*entry, MatchKind::Exact);
  const TitleParts parts = title_parts(title);
  if (const IndexEntry* entry = look_up(index, parts.edition_free)) return matched(*entry, MatchKind::Exact);
  const IndexEntry* chinese = look_up(index, parts.chinese);
  const IndexEntry* other = look_up(index, parts.other);
  if (chinese && other && chinese->first == other->first) return matched(*chinese, MatchKind::Exact);
  for (const std::string* text : {&parts.chinese, &parts.other}) {
    if (names_nothing(*text)) continue;
    if (const IndexEntry* entry = look_up(index, *text)) return matched(*entry, MatchKind::Likely);
  }
  for (const std::string& run : parts.runs) {
    if (names_nothing(run)) continue;
    if (const IndexEntry* entry = look_up(index, run)) return matched(*entry, MatchKind::Likely);
  }
  return {};
}

}  // namespace

SteamMatch match_steam(const SteamIndex& index, std::string_view title, std::optional<std::uint32_t> appid,
                       std::string_view second_title) {
  if (appid) {
    SteamMatch match;
    match.steam_app_id = *appid;
    match.kind = MatchKind::Exact;
    if (auto found = index.by_appid.find(*appid); found != index.by_appid.end()) {
      match.steam_match_name = found->second;
      match.steam_owned = true;
    } else {
      match.steam_owned = false;
    }
    return match;
  }
  SteamMatch first = match_title(index, title);
  if (first.kind == MatchKind::Exact || second_title.empty()) return first;
  SteamMatch second = match_title(index, second_title);
  if (second.kind == MatchKind::Exact || !first.kind) return second;
  return first;
}

}  // namespace zf::store
