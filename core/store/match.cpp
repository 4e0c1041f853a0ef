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

// Unicode full lower-case mapping of the whole text (so context-dependent
// mappings such as the final sigma come out right); ASCII text takes a
// shortcut with the same result.
std::string lower_case(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return ascii_lower(text);
  const std::string valid = utf8_lossy(text);
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(valid);
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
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
  const std::string lowered = lower_case(text);
  std::string joined;
  joined.reserve(lowered.size());
  bool separator = false;
  for (std::size_t pos = 0; pos < lowered.size();) {
    const char32_t c = next_code_point(lowered, pos);
    if (c == U' ') {
      joined.push_back(' ');
      separator = true;
    } else if (c == 0x00A9 || c == 0x00AE || c == 0x2122) {
      continue;
    } else if (is_alphanumeric(c) || is_cjk_ideograph(c)) {
      append_utf8(joined, c);
      separator = false;
    } else if (!separator && !joined.empty()) {
      joined.push_back(' ');
      separator = true;
    }
  }

  // Only U+0020 can separate words here: every other character is either
  // kept as part of a word or was turned into a space above.
  std::string out;
  out.reserve(joined.size());
  std::size_t start = 0;
  while (start < joined.size()) {
    while (start < joined.size() && joined[start] == ' ') ++start;
    std::size_t end = start;
    while (end < joined.size() && joined[end] != ' ') ++end;
    const std::string_view word = std::string_view(joined).substr(start, end - start);
    if (!word.empty() && !is_article(word)) {
      if (!out.empty()) out.push_back(' ');
      out += word;
    }
    start = end;
  }
  return out;
}

std::vector<std::string> title_candidates(std::string_view text) {
  std::vector<std::string> candidates;
  if (trim_unicode_space(text).empty()) return candidates;
  add_candidate(candidates, text);

  std::vector<char32_t> bracket_free;
  bracket_free.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_code_point(text, pos);
    bracket_free.push_back(is_bracket(c) ? U' ' : c);
  }
  std::string bracket_free_text;
  bracket_free_text.reserve(text.size());
  for (char32_t c : bracket_free) append_utf8(bracket_free_text, c);
  add_candidate(candidates, bracket_free_text);

  std::string run;
  for (char32_t c : bracket_free) {
    if (is_cjk_ideograph(c)) {
      append_utf8(run, c);
    } else if (!run.empty()) {
      add_candidate(candidates, run);
      run.clear();
    }
  }
  if (!run.empty()) add_candidate(candidates, run);

  run.clear();
  const auto end_latin_run = [&] {
    const std::string_view trimmed = trim_spaces(run);
    if (!trimmed.empty()) add_candidate(candidates, trimmed);
    run.clear();
  };
  for (char32_t c : bracket_free) {
    if (is_ascii_alnum(c)) {
      run.push_back(static_cast<char>(c));
    } else if (c == U' ') {
      if (!run.empty()) run.push_back(' ');
    } else {
      end_latin_run();
    }
  }
  end_latin_run();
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
  for (const auto& candidate : title_candidates(title)) {
    if (auto found = index.by_name.find(candidate); found != index.by_name.end()) {
      match.steam_match_name = found->second.second;
      match.steam_app_id = found->second.first;
      match.steam_owned = true;
      return match;
    }
  }
  return match;
}

}  // namespace zf::store
