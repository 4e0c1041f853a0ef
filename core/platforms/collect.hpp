#pragma once
// The platform assembly: asks every source in a fixed order (Epic, Xbox,
// PlayStation Plus, GOG, imported entries), marks each record against the
// Steam library, fills empty titles from Steam data and sorts the result.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platforms/record.hpp"
#include "core/steam/library.hpp"

namespace zf::platforms {

// The source readers the assembly calls; the defaults are the real readers.
// Tests and benchmarks replace the network sources.
struct PlatformSources {
  std::function<SourceBatch()> epic_manifests;
  std::function<SourceBatch()> legendary_metadata;
  std::function<SourceBatch(const std::filesystem::path&)> xbox_catalog;
  std::function<SourceBatch()> psplus_pool;
  std::function<SourceBatch(std::string_view)> gog_profile;

  static PlatformSources real();
};

struct PlatformCollection {
  std::vector<PlatformGame> games;  // sorted by source, then media key
  std::vector<std::string> notes;   // non-empty notes in the order added
};

// Never fails; every problem of a source is only a note. The GOG profile is
// asked only for a user name that is not blank (it is passed trimmed), the
// Xbox catalogue only with an assets folder. Names for empty titles come from
// the library match, else from the app-information cache of `steam_root`.
PlatformCollection collect_platform_games(const std::filesystem::path& steam_root,
                                          const std::optional<std::filesystem::path>& assets_dir,
                                          const std::optional<std::string>& gog_username,
                                          const std::vector<steam::SteamGame>& library,
                                          const std::vector<ImportedGame>& imported,
                                          const PlatformSources& sources = PlatformSources::real());

// The notes joined by " + ".
std::string join_notes(const std::vector<std::string>& notes);

}  // namespace zf::platforms
