#include "core/platforms/amazon_games.hpp"

#include <fmt/format.h>

#include <array>
#include <unordered_set>

#include "core/platforms/launcher_folders.hpp"
#include "core/util/path_text.hpp"

namespace zf::platforms {

namespace {

const std::array<TableQuery, 1> kTables = {{{"DbSet", {"Id", "ProductTitle", "InstallDirectory", "Installed"}}}};

}  // namespace

std::span<const TableQuery> amazon_games_tables() { return kTables; }

std::vector<PlatformGame> amazon_games_from_tables(const std::vector<SqlTable>& tables) {
  std::vector<PlatformGame> games;
  if (tables.empty()) return games;
  std::unordered_set<std::string> seen;
  for (const auto& row : tables[0].rows) {
    std::string id = sql_text(row[0]);
    if (id.empty() || !seen.insert(id).second) continue;
    PlatformGame game;
    game.source = "amazon";
    game.source_id = std::move(id);
    game.media_key = make_media_key(game.source, game.source_id);
    game.title = sql_text(row[1]);
    game.owned = true;
    if (sql_integer(row[3]) == 1) {
      game.install = LauncherInstall{Launcher::Amazon, "", "", game.source_id};
      if (std::string folder = sql_text(row[2]); !folder.empty()) game.install_dir = path_from_utf8(folder);
    }
    games.push_back(std::move(game));
  }
  return games;
}

SourceBatch read_amazon_games_database(const std::filesystem::path& database) {
  SourceBatch batch;
  const auto tables = read_launcher_tables("Amazon Games", database, amazon_games_tables(), batch);
  if (!tables) return batch;
  batch.games = amazon_games_from_tables(*tables);
  batch.note = fmt::format("Amazon Games：{} 个游戏", batch.games.size());
  batch.note_detail = fmt::format("数据库 {}", path_to_utf8(database));
  return batch;
}

SourceBatch read_amazon_games() {
  const auto local = local_app_data_dir();
  if (!local) return {};
  return read_amazon_games_database(*local / "Amazon Games" / "Data" / "Games" / "Sql" / "GameInstallInfo.sqlite");
}

}  // namespace zf::platforms
