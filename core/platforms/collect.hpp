#pragma once
// The platform assembly: asks every source in a fixed order (Epic, the other
// local launchers, Xbox, PlayStation Plus, GOG, imported entries), marks each record against the
// Steam library, fills empty titles from Steam data and sorts the result.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/net/http_client.hpp"
#include "core/platforms/record.hpp"
#include "core/steam/library.hpp"

namespace zf::platforms {

// How long the network sources of one assembly may take together, so that a
// command that assembles answers well within the page's own time-out even
// when every host stalls.
inline constexpr std::chrono::seconds kNetworkSourcesBudget{22};

// The source readers the assembly calls; the defaults are the real readers.
// Tests and benchmarks replace the network sources, which are handed the end
// of the network budget.
struct PlatformSources {
  std::function<SourceBatch()> epic_manifests;
  // Given the media keys the Epic launcher's manifests gave.
  std::function<SourceBatch(const std::unordered_set<std::string>&)> legendary_metadata;
  std::function<SourceBatch(const std::filesystem::path&)> xbox_catalog;
  std::function<SourceBatch(net::RequestDeadline)> psplus_pool;
  std::function<SourceBatch(std::string_view, net::RequestDeadline)> gog_profile;
  // The other launchers of this computer (Lutris, itch, Heroic's GOG and
  // Amazon stores, GOG Galaxy, Battle.net, Amazon Games, Ubisoft Connect,
  // the Xbox app's installs), one batch each.
  std::function<std::vector<SourceBatch>()> local_launchers;

  static PlatformSources real();
};

struct PlatformCollection {
  std::vector<PlatformGame> games;  // sorted by source, then media key
  std::vector<SourceNote> notes;    // non-empty notes in the order added
};

// Never fails; every problem of a source is only a note. The GOG profile is
// asked only for a user name that is not blank (it is passed trimmed), the
// Xbox catalogue only with an assets folder. The PlayStation Plus and GOG
// sources run at the same time, both within kNetworkSourcesBudget; their
// records and notes keep the fixed order. Names for empty titles come from
// the library match, else from the app-information cache of `steam_root`
// (none when it is empty: no Steam on this computer).
PlatformCollection collect_platform_games(const std::filesystem::path& steam_root,
                                          const std::optional<std::filesystem::path>& assets_dir,
                                          const std::optional<std::string>& gog_username,
                                          const std::vector<steam::SteamGame>& library,
                                          const std::vector<ImportedGame>& imported,
                                          const PlatformSources& sources = PlatformSources::real());

// The Epic games of this computer: the Epic launcher's manifests completed
// by Legendary's and Heroic's metadata, one record per media key. Reads only
// local files.
SourceBatch collect_epic_games(const PlatformSources& sources = PlatformSources::real());

// Every local launcher source but Epic's, in a fixed order, batches without
// records or note left out. Reads only local files.
std::vector<SourceBatch> read_local_launchers();

// The records of collect_epic_games and read_local_launchers, in that order,
// neither merged nor matched against Steam; the notes are dropped. Reads only
// local files: no network source, catalogue or import is asked.
std::vector<PlatformGame> read_local_launcher_games();

// The notes joined by " + ": the texts given, or log_text of each note.
std::string join_notes(const std::vector<std::string>& notes);
std::string join_notes(const std::vector<SourceNote>& notes);

// The notes as the page reads them: an array of to_json(SourceNote).
Json to_json(const std::vector<SourceNote>& notes);

}  // namespace zf::platforms
