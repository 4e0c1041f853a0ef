#pragma once
// Games in Lutris's library, from its database "pga.db" (the "games" table).
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/platforms/record.hpp"
#include "core/platforms/sqlite_copy.hpp"

namespace zf::platforms {

// The tables and columns read; columns a database lacks read as null.
std::span<const TableQuery> lutris_tables();

// One record per row of "games" with a positive id: a game Lutris took from
// a store it knows (its `service`: "gog", "humblebundle", "egs", "itchio",
// "origin"/"ea_app", "ubisoft", "battlenet", "amazon") with that store's
// `service_id` is a record of that store ("gog", "humble", "epic", "itch",
// "ea", "ubisoft", "battlenet", "amazon"); any other is a "lutris" record
// keyed by its Lutris id, a Steam game's id becoming its Steam appid. Play
// time (hours in Lutris) is rounded to minutes, `lastplayed` (Unix time) is
// the last-played time; an installed game (`installed` 1) is installed by
// Lutris in `directory` and launched by its Lutris id. Pure over the rows of
// lutris_tables().
std::vector<PlatformGame> lutris_games_from_tables(const std::vector<SqlTable>& tables);

// Reads the first "pga.db" of lutris_data_dirs() that exists (a copy of it;
// see sqlite_copy.hpp). No database: an empty batch without note. A database
// that cannot be read: no records and a warning naming it.
SourceBatch read_lutris_library();
SourceBatch read_lutris_database(const std::filesystem::path& database);

}  // namespace zf::platforms
