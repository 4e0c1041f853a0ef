// The two serialisers of SteamGame: the JSON tree, and the text written
// directly for whole libraries (the same text without building the tree),
// from SteamGame records or straight from what the library's files gave.
#include <array>
#include <bit>
#include <charconv>
#include <string_view>

#include "core/steam/app_facts_names.hpp"
#include "core/steam/library.hpp"
#include "core/steam/library_game_view.hpp"
#include "core/util/utf8.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zf::steam {
namespace {

bool needs_escape(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; }

// Where the next byte at or after `at` that JSON must escape is; the text's
// size when there is none. Most texts have none, so they are looked through
// 16 bytes at a time.
std::size_t next_escape(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i control_top = _mm_set1_epi8(0x1F);
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    // A byte is below 0x20 exactly when its unsigned minimum with 0x1F is itself.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, control_top), bytes);
    const __m128i wanted =
        _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    if (const int mask = _mm_movemask_epi8(wanted); mask != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
  }
#endif
  while (at < text.size() && !needs_escape(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = next_escape(text, 0); i < text.size(); i = next_escape(text, i + 1)) {
    const auto byte = static_cast<unsigned char>(text[i]);
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

// A number in decimal, as fmt writes it, without going through a format text.
void append_decimal(std::string& out, std::uint64_t number) {
  char digits[20];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, written.ptr);
}

// Whether every byte of `text` is ASCII that JSON writes as it is, the case
// of most names; looked through 16 bytes at a time.
bool is_plain_ascii(std::string_view text) {
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    // As signed bytes, those from 0x80 up are negative: below 0x20 with the controls.
    const __m128i other = _mm_or_si128(_mm_cmplt_epi8(bytes, space),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    if (_mm_movemask_epi8(other) != 0) return false;
  }
#endif
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80 || needs_escape(byte)) return false;
  }
  return true;
}

void append_text(std::string& out, std::string_view text) {
  if (is_plain_ascii(text)) {
    out += '"';
    out += text;
    out += '"';
  } else if (is_valid_utf8(text)) {
    append_json_string(out, text);
  } else {
    append_json_string(out, utf8_lossy(text));
  }
}

void append_text(std::string& out, const std::optional<std::string_view>& text) {
  if (text) {
    append_text(out, *text);
  } else {
    out += "null";
  }
}

void append_texts(std::string& out, const library_detail::NameList& texts) {
  out += '[';
  bool first = true;
  texts.for_each([&](std::string_view text) {
    if (!first) out += ',';
    first = false;
    append_text(out, text);
  });
  out += ']';
}

// The names of a table as JSON strings, quotes and all, by id; empty for
// ids without a name. Built once: a library answer writes hundreds of
// thousands.
using QuotedNames = std::array<std::string, 256>;

QuotedNames quoted_names(std::optional<std::string_view> (*known)(std::uint16_t)) {
  QuotedNames names;
  for (std::size_t id = 0; id < names.size(); ++id) {
    // The table's names need no escapes.
    if (const auto name = known(static_cast<std::uint16_t>(id))) names[id] = "\"" + std::string(*name) + "\"";
  }
  return names;
}

// Ids as their names: the table's, else "#<id>".
void append_names(std::string& out, std::span<const std::uint16_t> ids, const QuotedNames& names) {
  out += '[';
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ',';
    if (ids[i] < names.size() && !names[ids[i]].empty()) {
      out += names[ids[i]];
    } else {
      out += "\"#";
      append_decimal(out, ids[i]);
      out += '"';
    }
  }
  out += ']';
}

template <class Number>
void append_number(std::string& out, const std::optional<Number>& number) {
  if (number) {
    append_decimal(out, *number);
  } else {
    out += "null";
  }
}

void append_flag(std::string& out, const std::optional<bool>& flag) {
  out += flag ? (*flag ? "true" : "false") : "null";
}

template <class T>
Json json_or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

Json to_json(const SteamGame& game) {
  Json out = Json::object();
  out["appid"] = game.appid;
  out["name"] = json_or_null(game.name);
  out["nameZh"] = json_or_null(game.name_zh);
  out["playtimeMinutes"] = json_or_null(game.playtime_minutes);
  out["lastPlayedAt"] = json_or_null(game.last_played_at);
  out["installed"] = json_or_null(game.installed);
  out["coverUrl"] = json_or_null(game.cover_url);
  out["steamOwned"] = json_or_null(game.steam_owned);
  out["appType"] = json_or_null(game.app_type);
  out["installDir"] = json_or_null(game.install_dir);
  out["sizeOnDisk"] = json_or_null(game.size_on_disk);
  out["installState"] = game.install_state ? Json(install_state_name(*game.install_state)) : Json(nullptr);
  out["familyShared"] = json_or_null(game.family_shared);
  out["genres"] = Json::array();
  for (const auto id : game.genres) out["genres"].push_back(genre_name(id));
  out["features"] = Json::array();
  for (const auto id : game.features) out["features"].push_back(feature_name(id));
  out["developers"] = game.developers;
  out["publishers"] = game.publishers;
  out["releaseDate"] = json_or_null(game.release_date);
  out["reviewPercent"] = json_or_null(game.review_percent);
  out["deckStatus"] = game.deck_status ? Json(std::string(*game.deck_status)) : Json(nullptr);
  if (game.chinese_support) {
    Json chinese = Json::object();
    chinese["interface"] = game.chinese_support->interface;
    chinese["audio"] = game.chinese_support->audio;
    chinese["subtitles"] = game.chinese_support->subtitles;
    out["chineseSupport"] = std::move(chinese);
  } else {
    out["chineseSupport"] = nullptr;
  }
  return out;
}

namespace library_detail {

void append_game_json(std::string& out, const GameView& game) {
  out += "{\"appid\":";
  append_decimal(out, game.appid);
  out += ",\"name\":";
  append_text(out, game.name);
  out += ",\"nameZh\":";
  append_text(out, game.name_zh);
  out += ",\"playtimeMinutes\":";
  append_number(out, game.playtime_minutes);
  out += ",\"lastPlayedAt\":";
  append_text(out, game.last_played_at);
  out += ",\"installed\":";
  append_flag(out, game.installed);
  out += ",\"coverUrl\":";
  append_text(out, game.cover_url);
  out += ",\"steamOwned\":";
  append_flag(out, game.steam_owned);
  out += ",\"appType\":";
  append_text(out, game.app_type);
  out += ",\"installDir\":";
  append_text(out, game.install_dir);
  out += ",\"sizeOnDisk\":";
  append_number(out, game.size_on_disk);
  out += ",\"installState\":";
  if (game.install_state) {
    append_json_string(out, install_state_name(*game.install_state));
  } else {
    out += "null";
  }
  out += ",\"familyShared\":";
  append_flag(out, game.family_shared);
  out += ",\"genres\":";
  static const QuotedNames genre_names = quoted_names(known_genre_name);
  append_names(out, game.genres, genre_names);
  out += ",\"features\":";
  static const QuotedNames feature_names = quoted_names(known_feature_name);
  append_names(out, game.features, feature_names);
  out += ",\"developers\":";
  append_texts(out, game.developers);
  out += ",\"publishers\":";
  append_texts(out, game.publishers);
  out += ",\"releaseDate\":";
  append_text(out, game.release_date);
  out += ",\"reviewPercent\":";
  append_number(out, game.review_percent);
  out += ",\"deckStatus\":";
  if (game.deck_status) {
    append_json_string(out, *game.deck_status);
  } else {
    out += "null";
  }
  out += ",\"chineseSupport\":";
  if (game.chinese_support) {
    out += "{\"interface\":";
    append_flag(out, game.chinese_support->interface);
    out += ",\"audio\":";
    append_flag(out, game.chinese_support->audio);
    out += ",\"subtitles\":";
    append_flag(out, game.chinese_support->subtitles);
    out += '}';
  } else {
    out += "null";
  }
  out += '}';
}

}  // namespace library_detail

std::string games_json_text(std::span<const SteamGame> games) {
  std::string out;
  // About what a game with its facts takes, so the text is rarely moved.
  out.reserve(games_json_size_hint(games.size()));
  out += '[';
  for (std::size_t i = 0; i < games.size(); ++i) {
    if (i > 0) out += ',';
    library_detail::append_game_json(out, library_detail::view_of(games[i]));
  }
  out += ']';
  return out;
}

void write_games_json(const LibraryRead& read, const std::function<void(std::string_view piece)>& write) {
  // One buffer, handed on and refilled: the pieces of a large library never
  // take fresh memory.
  std::string piece;
  piece.reserve(kGamesJsonPieceBytes + 64 * 1024);
  piece += '[';
  bool first = true;
  const auto add = [&](const library_detail::GameView& game) {
    if (!first) piece += ',';
    first = false;
    library_detail::append_game_json(piece, game);
    if (piece.size() >= kGamesJsonPieceBytes) {
      write(piece);
      piece.clear();
    }
  };
  library_detail::GameScratch scratch;
  const auto& apps = read.apps;
  for (std::size_t i = 0; i < apps.size(); ++i) {
    // The look-up in the map is what each game waits for.
    if (i + 8 < apps.size()) read.app_info->prefetch(apps[i + 8].appid);
    add(library_detail::view_of_app(read, apps[i], scratch));
  }
  for (const Shortcut* shortcut : read.shown_shortcuts) add(library_detail::view_of_shortcut(*shortcut, scratch));
  piece += ']';
  write(piece);
}

}  // namespace zf::steam
