#pragma once
// Games in Lutris's library, from its database "pga.db" (the "games" table,
// and the user's categories in "categories" and "games_categories"), with
// the cover pictures Lutris keeps in its data folder's "coverart".
#include <filesystem>
#include <optional>
#include <span>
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

// The `pga_path` setting in the "[lutris]" section of Lutris's settings file
// "lutris.conf" (an INI file: "key = value" or "key: value", keys in any
// letter case, "#" and ";" comment lines, "%%" for "%"), where Lutris can be
// told to keep its database elsewhere; none when the file names none, or
// names a path not from the root or one with another "%" form.
std::optional<std::filesystem::path> lutris_pga_path(std::string_view text);

// The file `name` (one plain file name) in `folder`, when it is a regular
// file of at most 16 MiB whose real path, links resolved, lies directly in
// the folder's real path; none otherwise. Its real path.
std::optional<std::filesystem::path> lutris_cover_file(const std::filesystem::path& folder,
                                                       const std::filesystem::path& name);

// For each folder of lutris_data_dirs() in order: the database its settings'
// pga_path names, else its "pga.db"; the first that exists is read (a copy
// of it; see sqlite_copy.hpp), its covers looked for in the folder's
// "coverart" (banners and icons are not read). No database: an empty batch
// without note. A database that cannot be read: no records and a warning
// naming it.
SourceBatch read_lutris_library();
// A game's cover is kept only when lutris_cover_file finds it in
// `cover_folder`, which it is then `cover_folder` of; without one, the
// "coverart" beside the database, where Lutris keeps both by default.
SourceBatch read_lutris_database(const std::filesystem::path& database, const std::filesystem::path& cover_folder);
SourceBatch read_lutris_database(const std::filesystem::path& database);

}  // namespace zf::platforms
