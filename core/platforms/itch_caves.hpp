#pragma once
// Games installed through the itch app, from its database "db/butler.db":
// the installs ("caves"), the games they hold and the install locations.
#include <filesystem>
#include <span>
#include <vector>

#include "core/platforms/record.hpp"
#include "core/platforms/sqlite_copy.hpp"

namespace zf::platforms {

// The tables and columns read; columns a database lacks read as null.
std::span<const TableQuery> itch_tables();

// One "itch" record per game with a cave (the first cave of a game wins),
// keyed by the itch game id, titled and covered from "games", installed by
// the itch app and launched by its cave id. Play time is `seconds_run`
// rounded down to minutes, last played `last_touched_at`, the size
// `installed_size`; the folder is `custom_install_folder`, else the cave's
// install location's path joined with `install_folder_name`. Pure over the
// rows of itch_tables().
std::vector<PlatformGame> itch_games_from_tables(const std::vector<SqlTable>& tables);

// Reads the first "db/butler.db" of itch_config_dirs() that exists. No
// database: an empty batch without note; one that cannot be read: a warning.
SourceBatch read_itch_caves();
SourceBatch read_itch_database(const std::filesystem::path& database);

}  // namespace zf::platforms
