#include "core/platforms/itch_caves.hpp"

#include <fmt/format.h>

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "core/platforms/launcher_folders.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"

namespace zf::platforms {

namespace {

enum CaveColumn { kCaveId, kGameId, kLastTouched, kSecondsRun, kSize, kLocation, kFolderName, kCustomFolder, kCaveColumns };
enum GameColumn { kGameKey, kTitle, kCover, kStillCover, kGameColumns };
enum LocationColumn { kLocationId, kLocationPath, kLocationColumns };

const std::array<TableQuery, 3> kTables = {{
    {"caves",
     {"id", "game_id", "last_touched_at", "seconds_run", "installed_size", "install_location_id", "install_folder_name",
      "custom_install_folder"}},
    {"games", {"id", "title", "cover_url", "still_cover_url"}},
    {"install_locations", {"id", "path"}},
}};

// A time as butler stores it: text, or a Unix time in seconds.
std::optional<std::string> time_of(const SqlValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return utc_text_of_timestamp(*text);
  if (const auto seconds = sql_integer(value)) return utc_text_of_unix(*seconds);
  return std::nullopt;
}

}  // namespace

std::span<const TableQuery> itch_tables() { return kTables; }

std::vector<PlatformGame> itch_games_from_tables(const std::vector<SqlTable>& tables) {
  std::vector<PlatformGame> games;
  if (tables.size() < kTables.size()) return games;
  std::unordered_map<std::int64_t, const std::vector<SqlValue>*> game_rows;
  for (const auto& row : tables[1].rows) {
    if (row.size() < kGameColumns) continue;
    if (const auto id = sql_integer(row[kGameKey])) game_rows.try_emplace(*id, &row);
  }
  std::unordered_map<std::string, std::string> location_paths;
  for (const auto& row : tables[2].rows) {
    if (row.size() < kLocationColumns) continue;
    location_paths.try_emplace(sql_text(row[kLocationId]), sql_text(row[kLocationPath]));
  }

  std::unordered_set<std::int64_t> seen;
  for (const auto& cave : tables[0].rows) {
    if (cave.size() < kCaveColumns) continue;
    const std::string cave_id = sql_text(cave[kCaveId]);
    const auto game_id = sql_integer(cave[kGameId]);
    if (cave_id.empty() || !game_id || *game_id <= 0 || !seen.insert(*game_id).second) continue;
    PlatformGame game;
    game.source = "itch";
    game.source_id = std::to_string(*game_id);
    game.media_key = make_media_key(game.source, game.source_id);
    game.owned = true;
    if (const auto found = game_rows.find(*game_id); found != game_rows.end()) {
      const auto& row = *found->second;
      game.title = sql_text(row[kTitle]);
      std::string cover = sql_text(row[kCover]);
      if (cover.empty()) cover = sql_text(row[kStillCover]);
      if (cover.starts_with("https://")) game.cover_url = std::move(cover);
    }
    if (const auto seconds = sql_integer(cave[kSecondsRun]); seconds && *seconds > 0) {
      game.playtime_minutes = static_cast<std::uint64_t>(*seconds) / 60;
    }
    game.last_played_at = time_of(cave[kLastTouched]);
    if (const auto size = sql_integer(cave[kSize]); size && *size > 0) game.size_on_disk = static_cast<std::uint64_t>(*size);
    const std::string custom = sql_text(cave[kCustomFolder]);
    const std::string folder_name = sql_text(cave[kFolderName]);
    if (!custom.empty()) {
      game.install_dir = path_from_utf8(custom);
    } else if (const auto location = location_paths.find(sql_text(cave[kLocation]));
               location != location_paths.end() && !location->second.empty() && !folder_name.empty()) {
      game.install_dir = path_from_utf8(location->second) / path_from_utf8(folder_name);
    }
    game.install = LauncherInstall{Launcher::Itch, "", "", cave_id};
    games.push_back(std::move(game));
  }
  return games;
}

SourceBatch read_itch_database(const std::filesystem::path& database) {
  SourceBatch batch;
  const auto tables = read_launcher_tables("itch", database, itch_tables(), batch);
  if (!tables) return batch;
  batch.games = itch_games_from_tables(*tables);
  batch.note = fmt::format("itch：本机装了 {} 个游戏", batch.games.size());
  batch.note_detail = fmt::format("数据库 {}", path_to_utf8(database));
  return batch;
}

SourceBatch read_itch_caves() {
  for (const std::filesystem::path& folder : itch_config_dirs()) {
    const std::filesystem::path database = folder / "db" / "butler.db";
    if (is_regular_file_at(database)) return read_itch_database(database);
  }
  return {};
}

}  // namespace zf::platforms
