#pragma once
// The library GOG Galaxy 2.0 keeps of every account linked in it, from its
// database "<ProgramData>/GOG.com/Galaxy/storage/galaxy-2.0.db": the owned
// releases ("LibraryReleases", "ProductPurchaseDates"), their titles and
// covers ("GamePieces" of the types "title", "originalTitle",
// "originalImages", "allGameReleases"), play time ("GameTimes"), last played
// ("LastPlayedDates"), GOG installs ("InstalledBaseProducts") and the user's
// own tags and hidden flags ("UserReleaseTags", "UserReleaseProperties").
#include <filesystem>
#include <span>
#include <vector>

#include "core/platforms/record.hpp"
#include "core/platforms/sqlite_copy.hpp"

namespace zf::platforms {

std::span<const TableQuery> gog_galaxy_tables();

struct GalaxyLibrary {
  std::vector<PlatformGame> games;
  std::size_t steam_releases = 0;  // "steam_" releases, only used to match
  std::size_t other_releases = 0;  // releases of platforms not listed here
};

// A release key is "<platform>_<id>": "gog_" releases become "gog" records,
// "epic_" "epic", "xboxone_" and "xbox_" "xbox" records, each keyed by the
// id after the prefix; a game's "steam_" release (named among its
// allGameReleases) only gives that record its Steam appid; releases of other
// platforms are counted. A GOG release installed through Galaxy is installed
// by it in its installation path. A release's tags are its UserReleaseTags
// (none without rows or without the table, which older databases lack); it is
// hidden when a UserReleaseProperties row says isHidden, not hidden when its
// rows say 0, and none without a row; Galaxy keeps no favourite mark. A
// record with tags or a hidden flag has its marks by GOG GALAXY. Pure over the
// rows of gog_galaxy_tables().
GalaxyLibrary gog_galaxy_games_from_tables(const std::vector<SqlTable>& tables);

// Reads the database under program_data_dir() (Windows only). No database:
// an empty batch without note; one that cannot be read: a warning.
SourceBatch read_gog_galaxy();
SourceBatch read_gog_galaxy_database(const std::filesystem::path& database);

}  // namespace zf::platforms
