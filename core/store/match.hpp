#pragma once
// Matching titles of other platforms against the local Steam library.
// Titles are compared after normalize_title; a title is tried in several
// variants (title_candidates). Everything here is pure; a SteamIndex is
// built once and may then be read from any number of threads.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/steam/library.hpp"

namespace zf::store {

// Lower-cases (Unicode full mapping), folds full-width ASCII (Ｄ, ２) to
// ASCII, drops the signs © ® ™ so that the letters around them join, turns
// every other run of characters that are neither alphabetic nor numeric (nor
// CJK ideographs U+4E00–U+9FA5) into one space, puts a space between a CJK
// ideograph and a letter or digit beside it ("赛博朋克2077" and "赛博朋克 2077"
// alike), and removes the words "a", "an" and "the". The result has single
// spaces only between words and may be empty. Linear in the text length.
std::string normalize_title(std::string_view text);

// Whether a normalised text is nothing (empty) or only edition markers, each
// a whole word or phrase: Edition, Deluxe, Remastered, Remaster, Definitive,
// GOTY, Game of the Year, Director's Cut, Collector's, Complete, Ultimate,
// Gold, Premium, Enhanced, Anniversary, Special, Standard, Digital, HD,
// 年度版, 豪华版, 完全版, 终极版, 典藏版, 黄金版, 完整版, 重制版, 决定版, 标准版,
// 数字豪华版, 导演剪辑版.
bool is_edition_marker_text(std::string_view normalized);

// A title as the matching sees it, every text normalised.
struct TitleParts {
  std::string whole;
  // Without its edition: the parts after a break (":", "-", brackets…) that
  // are only edition markers are dropped, and so are trailing marker words
  // that end in an edition word ("Control Ultimate Edition", "控制 终极版").
  // "DOOM: The Dark Ages" keeps its subtitle.
  std::string edition_free;
  // The Chinese part (the CJK runs of edition_free) and the other part (its
  // runs of other letters and digits), each joined with single spaces.
  std::string chinese;
  std::string other;
  // Every run of one script between breaks, in title order.
  std::vector<std::string> runs;

  bool operator==(const TitleParts&) const = default;
};

TitleParts title_parts(std::string_view title);

struct SteamIndex {
  // appid → the library game's name ("" when it has none).
  std::unordered_map<std::uint32_t, std::string> by_appid;
  // normalised title (never empty) → (appid, the title as the library has it).
  std::unordered_map<std::string, std::pair<std::uint32_t, std::string>> by_name;
};

// Indexes the games in order, skipping appid 0; the first game wins at every
// key. Both the name and the Chinese name of a game are indexed, then each
// also without its edition (TitleParts::edition_free), after every whole name.
SteamIndex build_steam_index(std::span<const steam::SteamGame> library);

// Exact: the same game for certain. Likely: only a part of the title names a
// library game (a sequel number, a Roman numeral or a subtitle is left over),
// so it may be another game of the series.
enum class MatchKind { Exact, Likely };

// "exact" or "likely".
std::string_view match_kind_key(MatchKind kind);

struct SteamMatch {
  std::optional<std::string> steam_match_name;
  std::optional<std::uint32_t> steam_app_id;
  // True: owned on Steam (an exact match); false: an appid is known but not
  // in the library; none: nothing matched, or only likely.
  std::optional<bool> steam_owned;
  std::optional<MatchKind> kind;

  bool operator==(const SteamMatch&) const = default;
};

// With an appid, only the appid decides: owned when the library has it (the
// match name is then the library's name), else not owned with that appid;
// either is exact. Without one, the title (then `second_title`, when not
// empty) matches exactly when its whole or edition-free text is a library
// game's name or Chinese name, or when its Chinese part and its other part
// both name the same game; otherwise the first of the Chinese part, the
// other part and the runs that names a game gives a likely match (a run of
// only numbers or Roman numerals, or of one character, names nothing).
SteamMatch match_steam(const SteamIndex& index, std::string_view title, std::optional<std::uint32_t> appid,
                       std::string_view second_title = {});

}  // namespace zf::store
