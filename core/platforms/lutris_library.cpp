#include "core/platforms/lutris_library.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "core/platforms/launcher_folders.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"

namespace zf::platforms {

namespace {

enum Column { kId, kName, kSlug, kDirectory, kInstalled, kLastPlayed, kPlaytime, kService, kServiceId, kColumnCount };

const std::array<TableQuery, 1> kTables = {{
    {"games", {"id", "name", "slug", "directory", "installed", "lastplayed", "playtime", "service", "service_id"}},
}};

// The store of a Lutris service whose ids are that store's own ids.
std::string_view store_of_service(std::string_view service) {
  struct Pair {
    std::string_view service;
    std::string_view store;
  };
  static constexpr Pair kStores[] = {{"gog", "gog"},         {"humblebundle", "humble"}, {"egs", "epic"},
                                     {"itchio", "itch"},     {"origin", "ea"},           {"ea_app", "ea"},
                                     {"ubisoft", "ubisoft"}, {"battlenet", "battlenet"}, {"amazon", "amazon"}};
  for (const Pair& pair : kStores) {
    if (pair.service == service) return pair.store;
  }
  return {};
}

}  // namespace

std::span<const TableQuery> lutris_tables() { return kTables; }

std::vector<PlatformGame> lutris_games_from_tables(const std::vector<SqlTable>& tables) {
  std::vector<PlatformGame> games;
  if (tables.empty()) return games;
  for (const std::vector<SqlValue>& row : tables[0].rows) {
    if (row.size() < kColumnCount) continue;
    const auto id = sql_integer(row[kId]);
    if (!id || *id <= 0) continue;
    const std::string id_text = std::to_string(*id);
    PlatformGame game;
    const std::string service = sql_text(row[kService]);
    const std::string service_id = sql_text(row[kServiceId]);
    const std::string_view store = store_of_service(service);
    if (!store.empty() && !service_id.empty()) {
      game.source = store;
      game.source_id = service_id;
    } else {
      game.source = "lutris";
      game.source_id = id_text;
      if (service == "steam") {
        if (const auto appid = sql_integer(row[kServiceId]); appid && *appid > 0 && *appid <= 0xFFFFFFFF) {
          game.steam_app_id = static_cast<std::uint32_t>(*appid);
        }
      }
    }
    game.media_key = make_media_key(game.source, game.source_id);
    game.title = sql_text(row[kName]);
    if (game.title.empty()) game.title = sql_text(row[kSlug]);
    game.owned = true;
    if (const auto hours = sql_real(row[kPlaytime]); hours && std::isfinite(*hours) && *hours > 0 && *hours < 1e12) {
      game.playtime_minutes = static_cast<std::uint64_t>(std::llround(*hours * 60));
    }
    if (const auto last = sql_integer(row[kLastPlayed])) game.last_played_at = utc_text_of_unix(*last);
    if (sql_integer(row[kInstalled]) == 1) {
      game.install = LauncherInstall{Launcher::Lutris, "", "", id_text};
      if (std::string directory = sql_text(row[kDirectory]); !directory.empty()) {
        game.install_dir = path_from_utf8(directory);
      }
    }
    games.push_back(std::move(game));
  }
  return games;
}

SourceBatch read_lutris_database(const std::filesystem::path& database) {
  SourceBatch batch;
  const auto tables = read_launcher_tables("Lutris", database, lutris_tables(), batch);
  if (!tables) return batch;
  batch.games = lutris_games_from_tables(*tables);
  std::size_t installed = 0;
  for (const PlatformGame& game : batch.games) installed += game.install ? 1 : 0;
  batch.note = fmt::format("Lutris：库里 {} 个游戏，其中 {} 个已安装", batch.games.size(), installed);
  batch.note_detail = fmt::format("数据库 {}", path_to_utf8(database));
  return batch;
}

SourceBatch read_lutris_library() {
  for (const std::filesystem::path& folder : lutris_data_dirs()) {
    const std::filesystem::path database = folder / "pga.db";
    if (is_regular_file_at(database)) return read_lutris_database(database);
  }
  return {};
}

}  // namespace zf::platforms
