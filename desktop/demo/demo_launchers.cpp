#include "desktop/demo/demo_launchers.hpp"

#include <fmt/format.h>

#include <string_view>

#include "core/platforms/launcher_schemas.hpp"
#include "core/util/path_text.hpp"
#include "desktop/demo/demo_files.hpp"

namespace zf::demo {
namespace {
namespace fs = std::filesystem;

// The "games" table as Lutris creates it (database/schema.py).
constexpr std::string_view kLutrisSchema =
    "CREATE TABLE games(id INTEGER PRIMARY KEY, name TEXT, sortname TEXT, slug TEXT, installer_slug TEXT,"
    " parent_slug TEXT, platform TEXT, runner TEXT, executable TEXT, directory TEXT, updated DATETIME,"
    " lastplayed INTEGER, installed INTEGER, installed_at INTEGER, year INTEGER, configpath TEXT,"
    " has_custom_banner INTEGER, has_custom_icon INTEGER, has_custom_coverart_big INTEGER, playtime REAL,"
    " service TEXT, service_id TEXT, discord_id TEXT);"
    "CREATE TABLE categories(id INTEGER PRIMARY KEY, name TEXT UNIQUE);"
    "CREATE TABLE games_categories(game_id INTEGER, category_id INTEGER);";

std::string lutris_rows(const fs::path& games) {
  const auto folder = [&](std::string_view name) { return sql_quoted(path_to_utf8(games / "lutris" / name)); };
  return fmt::format(
      "INSERT INTO games(id, name, slug, runner, platform, directory, installed, lastplayed, playtime, service,"
      " service_id) VALUES"
      " (1, '蔚蓝', 'celeste', 'linux', 'Linux', {}, 1, 1733900000, 14.25, NULL, NULL),"
      " (2, '极乐迪斯科', 'disco-elysium', 'wine', 'Windows', {}, 1, 1734500000, 31.5, 'gog', '1771589310'),"
      " (3, 'Doom', 'doom', 'linux', 'Linux', '', 0, NULL, 0, NULL, NULL);"
      // The user's own marks: 蔚蓝 a favourite with a category of its own,
      // Doom hidden.
      "INSERT INTO categories(id, name) VALUES (1, 'favorite'), (2, '.hidden'), (3, '独立游戏');"
      "INSERT INTO games_categories(game_id, category_id) VALUES (1, 1), (1, 3), (3, 2);",
      folder("celeste"), folder("disco-elysium"));
}

std::string itch_rows(const fs::path& games) {
  return fmt::format(
      "INSERT INTO install_locations VALUES ('demo-location', {});"
      "INSERT INTO games(id, title, cover_url, still_cover_url) VALUES"
      " (369126, '小径漫游', NULL, NULL),"
      " (1001, '小小冒险', NULL, NULL);"
      "INSERT INTO caves(id, game_id, last_touched_at, seconds_run, installed_size, install_location_id,"
      " install_folder_name, custom_install_folder, pinned) VALUES"
      " ('7d1c4f0e-demo-cave-short-hike', 369126, '2024-12-01 20:15:00+08:00', 9240, 419430400, 'demo-location',"
      "  'a-short-hike', NULL, 0),"
      " ('0b9e2a44-demo-cave-little-adventure', 1001, NULL, 0, 52428800, 'demo-location', 'little-adventure',"
      "  NULL, 0);",
      sql_quoted(path_to_utf8(games / "itch")));
}

// Heroic's files (backend/constants/paths.ts, storeManagers/gog/electronStores.ts,
// nile/constants.ts), reduced to the members the reader takes plus a few others.
constexpr std::string_view kGogLibrary = R"({"games":[
  {"runner":"gog","app_name":"1207658787","title":"英雄无敌 3 完全版","art_cover":"","is_installed":true},
  {"runner":"gog","app_name":"1207664643","title":"博德之门 增强版","art_cover":"","is_installed":false}]}
)";
constexpr std::string_view kNileLibrary = R"([
  {"id":"demo-entitlement-1","product":{"id":"amzn1.adg.product.0d5e1a6c-demo-4f7a-9c11-demo00000001","title":"辐射 3：年度版"}}]
)";
constexpr std::string_view kTimestamps = R"({
  "1207658787":{"firstPlayed":"2024-02-01T12:00:00.000Z","lastPlayed":"2024-11-20T13:30:00.000Z","totalPlayed":610},
  "amzn1.adg.product.0d5e1a6c-demo-4f7a-9c11-demo00000001":{"lastPlayed":"2024-10-05T09:00:00.000Z","totalPlayed":95}}
)";

// The install folders the records above name, under the launchers' "Games"
// folder. Each is made with one small file in it, so that the storage block
// measures a real drive; the games' sizes come from the records.
constexpr std::string_view kInstallFolders[] = {
    "lutris/celeste",    "lutris/disco-elysium",   "itch/a-short-hike",
    "itch/little-adventure", "heroic/HoMM 3 Complete", "heroic/Fallout 3 GOTY",
};
constexpr std::string_view kInstallFolderNote =
    "禅叠馆演示机的安装目录：这里只有这一个小文件，存储空间显示的大小来自启动器的记录。\n"
    "A demo install folder: only this small file is here; the size shown comes from the launcher's record.\n";

std::string json_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

Expected<void, std::string> write_demo_launchers(const fs::path& out_dir, const fs::path& final_dir) {
  const fs::path home = out_dir / "launchers";
  const fs::path games = final_dir / "launchers" / "Games";
  auto done = write_demo_database(home / ".local/share/lutris/pga.db", std::string(kLutrisSchema) + lutris_rows(games));
  if (!done) return done;
  done = write_demo_database(home / ".config/itch/db/butler.db", std::string(platforms::kItchButlerSchema) + itch_rows(games));
  if (!done) return done;

  const fs::path heroic = home / ".config/heroic";
  const std::string gog_installed = fmt::format(
      R"({{"installed":[{{"platform":"windows","executable":"","install_path":{},"install_size":"1.1 GiB",)"
      R"("is_dlc":false,"version":"4.0","appName":"1207658787","language":"zh-CN"}}]}})"
      "\n",
      json_text(path_to_utf8(games / "heroic" / "HoMM 3 Complete")));
  const std::string nile_installed = fmt::format(
      R"([{{"id":"amzn1.adg.product.0d5e1a6c-demo-4f7a-9c11-demo00000001","version":"v1","path":{},)"
      R"("size":7516192768}}])"
      "\n",
      json_text(path_to_utf8(games / "heroic" / "Fallout 3 GOTY")));
  const std::pair<fs::path, std::string_view> files[] = {
      {"store_cache/gog_library.json", kGogLibrary},
      {"gog_store/installed.json", gog_installed},
      {"nile_config/nile/library.json", kNileLibrary},
      {"nile_config/nile/installed.json", nile_installed},
      {"store/timestamp.json", kTimestamps},
  };
  for (const auto& [relative, content] : files) {
    done = write_demo_file(heroic / relative, content);
    if (!done) return done;
  }
  for (const std::string_view folder : kInstallFolders) {
    done = write_demo_file(home / "Games" / path_from_utf8(folder) / "README.txt", kInstallFolderNote);
    if (!done) return done;
  }
  return {};
}

}  // namespace zf::demo
