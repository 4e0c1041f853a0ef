#pragma once
// GOG and Amazon games known to Heroic, from the JSON files of its own
// configuration folder: the GOG library cache and install list
// ("store_cache/gog_library.json", "gog_store/installed.json"), the Amazon
// library and install list Heroic's Amazon helper keeps
// ("nile_config/nile/library.json", ".../installed.json"), and Heroic's
// play-time store ("store/timestamp.json").
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/platforms/record.hpp"

namespace zf::platforms {

// The texts of one Heroic folder's files; an absent file is empty.
struct HeroicFiles {
  std::string gog_library;
  std::string gog_installed;
  std::string nile_library;
  std::string nile_installed;
  std::string timestamps;
};

// The bytes of an install size as Heroic writes it: a number of bytes, or a
// text of a number and a unit ("1.5 GiB", "700 MB", "12 KB"; units of 1024,
// as Heroic's own formatter counts them). None for anything else. Pure.
std::optional<std::uint64_t> install_size_bytes(const Json& value);

// The "gog" records (keyed by the GOG product id, Heroic's app name) of the
// library and the install list, then the "amazon" records (keyed by the
// Amazon product id) of Nile's library and install list; a game in an
// install list (DLC left out) is installed by Heroic with its runner, folder
// and size; the timestamp store gives play time (`totalPlayed`, minutes) and
// `lastPlayed`. Files that are not the JSON expected give nothing. Pure.
std::vector<PlatformGame> heroic_store_games(const HeroicFiles& files);

// Reads each folder of heroic_config_dirs() that exists; a key read in an
// earlier folder wins. No folder: an empty batch without note.
SourceBatch read_heroic_stores();
SourceBatch read_heroic_folder(const std::filesystem::path& folder);

}  // namespace zf::platforms
