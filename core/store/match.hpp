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

// Lower-cases (Unicode full mapping), drops the signs © ® ™ so that the
// letters around them join, turns every other run of characters that are
// neither alphabetic nor numeric (nor CJK ideographs U+4E00–U+9FA5) into one
// space, and removes the words "a", "an" and "the". The result has single
// spaces only between words and may be empty. Linear in the text length.
std::string normalize_title(std::string_view text);

// The distinct, non-empty normalised variants of a title, in this order: the
// whole title; the title with brackets ( ) [ ] （ ） 《 》 「 」 『 』 【 】
// blanked; each run of CJK ideographs of the blanked title; each run of ASCII
// letters, digits and inner spaces of the blanked title. A run that ends at a
// break (a character other than a letter, digit, CJK ideograph or space) is
// left out unless the rest of the title after the break is only edition
// markers: "Portal 2: GOTY Edition" gives "portal 2", "DOOM: The Dark Ages"
// does not give "doom". Empty for a blank title.
std::vector<std::string> title_candidates(std::string_view text);

// Whether a normalised text is nothing (empty) or only edition markers, each
// a whole word or phrase: Edition, Deluxe, Remastered, Remaster, Definitive,
// GOTY, Game of the Year, Director's Cut, Collector's, Complete, Ultimate,
// Gold, Premium, Enhanced, Anniversary, Special, Standard, Digital, HD,
// 年度版, 豪华版, 完全版, 终极版, 典藏版, 黄金版, 完整版, 重制版, 决定版, 标准版,
// 数字豪华版, 导演剪辑版.
bool is_edition_marker_text(std::string_view normalized);

struct SteamIndex {
  // appid → the library game's name ("" when it has none).
  std::unordered_map<std::uint32_t, std::string> by_appid;
  // normalised title (never empty) → (appid, the title as the library has it).
  std::unordered_map<std::string, std::pair<std::uint32_t, std::string>> by_name;
};

// Indexes the games in order, skipping appid 0; the first game wins at every
// key. Both the name and the Chinese name of a game are indexed.
SteamIndex build_steam_index(std::span<const steam::SteamGame> library);

struct SteamMatch {
  std::optional<std::string> steam_match_name;
  std::optional<std::uint32_t> steam_app_id;
  // True: owned on Steam; false: an appid is known but not in the library;
  // none: nothing matched.
  std::optional<bool> steam_owned;

  bool operator==(const SteamMatch&) const = default;
};

// With an appid, only the appid decides: owned when the library has it (the
// match name is then the library's name), else not owned with that appid.
// Without one, the first title candidate found in the index gives the match.
SteamMatch match_steam(const SteamIndex& index, std::string_view title, std::optional<std::uint32_t> appid);

}  // namespace zf::store
