#pragma once
// Games installed through the Amazon Games app, from its database
// "<LOCALAPPDATA>/Amazon Games/Data/Games/Sql/GameInstallInfo.sqlite"
// (the table "DbSet": Id, ProductTitle, InstallDirectory, Installed).
#include <filesystem>
#include <span>
#include <vector>

#include "core/platforms/record.hpp"
#include "core/platforms/sqlite_copy.hpp"

namespace zf::platforms {

std::span<const TableQuery> amazon_games_tables();

// One "amazon" record per row with an id (the first row of an id wins),
// keyed by the Amazon product id; a row with Installed 1 is installed by the
// Amazon app in InstallDirectory. Pure over the rows of amazon_games_tables().
std::vector<PlatformGame> amazon_games_from_tables(const std::vector<SqlTable>& tables);

// Reads the database under local_app_data_dir() (Windows only). No
// database: an empty batch without note; one that cannot be read: a warning.
SourceBatch read_amazon_games();
SourceBatch read_amazon_games_database(const std::filesystem::path& database);

}  // namespace zf::platforms
