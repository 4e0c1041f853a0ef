#include "core/store/match.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include <algorithm>

#include "core/util/utf8.hpp"

namespace zf::store {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `pos` and advances it; invalid bytes give U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t need = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, value = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, value = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, value = b0 & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (pos + need >= text.size()) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    const unsigned char b = byte(pos + k);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    value = (value << 6) | (b & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += need + 1;
  return value;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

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

// The Unicode full lower-case mapping of the root locale equals the simple
// per-character mapping except for two characters: U+0130 (İ), which becomes
// "i" and U+0307, and U+03A3 (Σ), whose small form depends on its position
// (final sigma). Text with a capital sigma goes through ICU's whole-string
// mapping; everything else is mapped per character.
bool needs_context_lowering(std::string_view text) { return text.find("\xCE\xA3") != std::string_view::npos; }

std::string icu_lower_case(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(utf8_lossy(text));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

// Appends the lower-case form of `c` to `out` as code points.
template <class Sink>
void lower_code_point(char32_t c, Sink&& sink) {
  if (c < 0x80) {
    sink(c >= 'A' && c <= 'Z' ? c + 32 : c);
  } else if (c == 0x0130) {
    sink(U'i');
    sink(char32_t{0x0307});
  } else {
    sink(static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  }
}

bool is_article(std::string_view word) { return word == "a" || word == "an" || word == "the"; }

bool is_bracket(char32_t c) {
  switch (c) {
    case U'(': case U')': case U'[': case U']': case U'（': case U'）': case U'《': case U'》':
    case U'「': case U'」': case U'『': case U'』': case U'【': case U'】':
      return true;
    default:
      return false;
  }
}

void add_candidate(std::vector<std::string>& candidates, std::string_view text) {
  std::string normalized = normalize_title(text);
  if (normalized.empty()) return;
  if (std::find(candidates.begin(), candidates.end(), normalized) != candidates.end()) return;
  candidates.push_back(std::move(normalized));
}

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string normalize_title(std::string_view text) {
  // Words are the runs of kept characters; every other character (spaces
  // included) ends a word, and the signs © ® ™ vanish without ending one.
  // Each finished word is dropped again when it is an article, so the
  // result is built in one pass.
  std::string lowered_storage;
  const bool pre_lowered = needs_context_lowering(text);
  if (pre_lowered) {
    lowered_storage = icu_lower_case(text);
    text = lowered_storage;
  }
  std::string out;
  out.reserve(text.size());
  std::size_t word_start = std::string::npos;  // where the current word begins in `out`
  const auto end_word = [&] {
    if (word_start == std::string::npos) return;
    if (is_article(std::string_view(out).substr(word_start))) {
      out.resize(word_start == 0 ? 0 : word_start - 1);
    }
    word_start = std::string::npos;
  };
  const auto take = [&](char32_t c) {
    if (c == 0x00A9 || c == 0x00AE || c == 0x2122) return;
    if (is_alphanumeric(c) || is_cjk_ideograph(c)) {
      if (word_start == std::string::npos) {
        if (!out.empty()) out.push_back(' ');
        word_start = out.size();
      }
      append_utf8(out, c);
    } else {
      end_word();
    }
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      // ASCII: lower-case and classify without decoding.
      ++pos;
      if (is_ascii_alnum(byte)) {
        if (word_start == std::string::npos) {
          if (!out.empty()) out.push_back(' ');
          word_start = out.size();
        }
        out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte));
      } else {
        end_word();
      }
      continue;
    }
    const char32_t c = next_code_point(text, pos);
    if (!pre_lowered) {
      lower_code_point(c, take);
    } else {
      take(c);
    }
  }
  end_word();
  return out;
}

namespace {

// A break ends a part of a title: any character that is neither a letter or
// digit, a CJK ideograph nor a space (colons, dashes, full stops, "：", "—").
bool is_break(char32_t c) { return c != U' ' && !is_cjk_ideograph(c) && !is_alphanumeric(c); }

std::string utf8_of(std::span<const char32_t> code_points) {
  std::string out;
  for (char32_t c : code_points) append_utf8(out, c);
  return out;
}

// Whether the part of a title after a break leaves the game the same: nothing
// at all, or only edition markers. So "Portal 2: Game of the Year Edition"
// yields "Portal 2", but "DOOM: The Dark Ages" never yields "DOOM".
bool only_edition_markers(std::span<const char32_t> rest) { return is_edition_marker_text(normalize_title(utf8_of(rest))); }

// Calls `visit` with each candidate text (not yet normalised) in order until
// it returns true. A run that a break ends is a candidate only when the rest
// of the title after that break is only edition markers.
template <class Visit>
void for_each_candidate_text(std::string_view text, Visit&& visit) {
  if (trim_unicode_space(text).empty()) return;
  if (visit(text)) return;

  std::vector<char32_t> bracket_free;
  bracket_free.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_code_point(text, pos);
    bracket_free.push_back(is_bracket(c) ? U' ' : c);
  }
  // The bracket-free text is the next candidate, but it always normalises
  // like the whole text: every bracket is punctuation, which normalize_title
  // treats as a word boundary exactly like the space replacing it. So it
  // would only repeat the first candidate and is not visited.

  const std::span<const char32_t> all(bracket_free);
  const auto ends_whole_part = [&](std::size_t i) {
    return !is_break(bracket_free[i]) || only_edition_markers(all.subspan(i + 1));
  };
  std::string run;
  for (std::size_t i = 0; i < bracket_free.size(); ++i) {
    const char32_t c = bracket_free[i];
    if (is_cjk_ideograph(c)) {
      append_utf8(run, c);
    } else if (!run.empty()) {
      if (ends_whole_part(i) && visit(run)) return;
      run.clear();
    }
  }
  if (!run.empty() && visit(run)) return;

  run.clear();
  for (std::size_t i = 0; i < bracket_free.size(); ++i) {
    const char32_t c = bracket_free[i];
    if (is_ascii_alnum(c)) {
      run.push_back(static_cast<char>(c));
    } else if (c == U' ') {
      if (!run.empty()) run.push_back(' ');
    } else {
      const std::string_view trimmed = trim_spaces(run);
      if (!trimmed.empty() && ends_whole_part(i) && visit(trimmed)) return;
      run.clear();
    }
  }
  const std::string_view trimmed = trim_spaces(run);
  if (!trimmed.empty()) visit(trimmed);
}

}  // namespace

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

std::vector<std::string> title_candidates(std::string_view text) {
  std::vector<std::string> candidates;
  for_each_candidate_text(text, [&](std::string_view candidate) {
    add_candidate(candidates, candidate);
    return false;
  });
  return candidates;
}

SteamIndex build_steam_index(std::span<const steam::SteamGame> library) {
  SteamIndex index;
  index.by_appid.reserve(library.size());
  index.by_name.reserve(library.size() * 2);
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
  return index;
}

SteamMatch match_steam(const SteamIndex& index, std::string_view title, std::optional<std::uint32_t> appid) {
  SteamMatch match;
  if (appid) {
    match.steam_app_id = *appid;
    if (auto found = index.by_appid.find(*appid); found != index.by_appid.end()) {
      match.steam_match_name = found->second;
      match.steam_owned = true;
    } else {
      match.steam_owned = false;
    }
    return match;
  }
  // Candidates are made one at a time and the first hit ends the search; a
  // repeated candidate cannot hit where its first occurrence missed, so
  // skipping the duplicate check changes nothing.
  for_each_candidate_text(title, [&](std::string_view candidate) {
    const std::string normalized = normalize_title(candidate);
    if (normalized.empty()) return false;
    const auto found = index.by_name.find(normalized);
    if (found == index.by_name.end()) return false;
    match.steam_match_name = found->second.second;
    match.steam_app_id = found->second.first;
    match.steam_owned = true;
    return true;
  });
  return match;
}

}  // namespace zf::store
