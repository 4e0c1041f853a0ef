// Every local launcher reader but Epic's over 2,000 records each: Lutris,
// itch, Heroic's GOG and Amazon stores (2,000 each), GOG GALAXY (2,000
// releases with their title, cover and release pieces), Battle.net and
// Amazon Games, read from their files in a throw-away folder as the
// platform assembly reads them.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "core/platforms/amazon_games.hpp"
#include "core/platforms/battlenet_products.hpp"
#include "core/platforms/gog_galaxy.hpp"
#include "core/platforms/heroic_stores.hpp"
#include "core/platforms/itch_caves.hpp"
#include "core/platforms/lutris_library.hpp"
#include "core/platforms/launcher_file_writers.hpp"
#include "core/platforms/sqlite_test_support.hpp"
#include "core/platforms/test_support.hpp"

namespace {

using namespace zf::platforms;
using zf::platforms::testing::TempDir;
using zf::platforms::testing::TestDatabase;

constexpr int kRecords = 2000;

// "WITH RECURSIVE n(i) ..." over 1..kRecords, then `insert`.
std::string numbered(std::string_view insert) {
  return fmt::format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {}) {};", kRecords, insert);
}

void write_lutris(const std::filesystem::path& path) {
  TestDatabase db(path);
  db.use_wal();
  db.exec("CREATE TABLE games(id INTEGER PRIMARY KEY, name TEXT, slug TEXT, runner TEXT, platform TEXT, directory TEXT,"
          " installed INTEGER, lastplayed INTEGER, playtime REAL, service TEXT, service_id TEXT, configpath TEXT);");
  db.exec(numbered("INSERT INTO games SELECT i, 'Lutris Game ' || i, 'lutris-game-' || i, 'wine', 'Windows',"
                   " '/games/lutris/' || i, i % 2, 1700000000 + i, i / 7.0, CASE WHEN i % 3 = 0 THEN 'gog' END,"
                   " CASE WHEN i % 3 = 0 THEN 1000000 + i END, 'config-' || i FROM n"));
}

void write_itch(const std::filesystem::path& path) {
  TestDatabase db(path);
  db.use_wal();
  db.exec("CREATE TABLE caves(id TEXT PRIMARY KEY, game_id INTEGER, last_touched_at DATETIME, seconds_run INTEGER,"
          " installed_size INTEGER, install_location_id TEXT, install_folder_name TEXT, custom_install_folder TEXT,"
          " verdict TEXT);"
          "CREATE TABLE games(id INTEGER PRIMARY KEY, title TEXT, cover_url TEXT, still_cover_url TEXT, short_text TEXT);"
          "CREATE TABLE install_locations(id TEXT PRIMARY KEY, path TEXT);"
          "INSERT INTO install_locations VALUES ('loc', '/home/u/.config/itch/apps');");
  db.exec(numbered("INSERT INTO games SELECT i, 'itch Game ' || i, 'https://img.itch.zone/' || i || '.png', NULL,"
                   " hex(randomblob(60)) FROM n"));
  db.exec(numbered("INSERT INTO caves SELECT 'cave-' || i, i, '2023-11-14 22:13:20.5+00:00', i * 60, i * 1048576,"
                   " 'loc', 'game-' || i, NULL, '{\"basePath\":\"x\",\"candidates\":[]}' FROM n"));
}

void write_galaxy(const std::filesystem::path& path) {
  TestDatabase db(path);
  db.use_wal();
  db.exec("CREATE TABLE LibraryReleases(userId INTEGER, releaseKey TEXT);"
          "CREATE TABLE ProductPurchaseDates(gameReleaseKey TEXT, purchaseDate TEXT);"
          "CREATE TABLE GamePieceTypes(id INTEGER PRIMARY KEY, type TEXT);"
          "CREATE TABLE GamePieces(releaseKey TEXT, gamePieceTypeId INTEGER, userId INTEGER, value TEXT);"
          "CREATE TABLE GameTimes(userId INTEGER, releaseKey TEXT, minutesInGame INTEGER);"
          "CREATE TABLE LastPlayedDates(userId INTEGER, gameReleaseKey TEXT, lastPlayedDate TEXT);"
          "CREATE TABLE InstalledBaseProducts(productId INTEGER, installationPath TEXT);"
          "INSERT INTO GamePieceTypes VALUES (1, 'title'), (2, 'originalImages'), (3, 'allGameReleases'), (4, 'meta');");
  db.exec(numbered("INSERT INTO LibraryReleases SELECT 1, 'gog_' || i FROM n"));
  db.exec(numbered("INSERT INTO GamePieces SELECT 'gog_' || i, 1, 1, '{\"title\":\"Galaxy Game ' || i || '\"}' FROM n"));
  db.exec(numbered("INSERT INTO GamePieces SELECT 'gog_' || i, 2, 1, '{\"verticalCover\":\"https://images.gog.com/' || i ||"
                   " '.jpg\",\"background\":\"https://images.gog.com/b.jpg\"}' FROM n"));
  db.exec(numbered("INSERT INTO GamePieces SELECT 'gog_' || i, 3, 1, '{\"releases\":[\"gog_' || i || '\",\"steam_' || i ||"
                   " '\"]}' FROM n"));
  // A piece that is not read, of the size Galaxy's metadata pieces have.
  db.exec(numbered("INSERT INTO GamePieces SELECT 'gog_' || i, 4, 1, '{\"genres\":[\"' || hex(randomblob(200)) || '\"]}'"
                   " FROM n"));
  db.exec(numbered("INSERT INTO GameTimes SELECT 1, 'gog_' || i, i FROM n"));
  db.exec(numbered("INSERT INTO LastPlayedDates SELECT 1, 'gog_' || i, '2023-11-14 22:13:20' FROM n"));
  db.exec(numbered("INSERT INTO InstalledBaseProducts SELECT i, 'C:\\Games\\' || i FROM n WHERE i % 4 = 0"));
}

void write_amazon(const std::filesystem::path& path) {
  TestDatabase db(path);
  db.exec("CREATE TABLE DbSet(Id TEXT PRIMARY KEY, InstallDirectory TEXT, Installed INTEGER, ProductTitle TEXT);");
  db.exec(numbered("INSERT INTO DbSet SELECT 'amzn1.adg.product.' || i, 'C:\\Amazon Games\\' || i, 1,"
                   " 'Amazon Game ' || i FROM n"));
}

// The agent's product database, one message of kRecords installs.
std::string product_db() {
  std::string db;
  for (int i = 0; i < kRecords; ++i) {
    const std::string code = fmt::format("game{}", i);
    db += writers::bytes_field(1, writers::battlenet_install(code, code, fmt::format("C:/Games/{}", i), true));
  }
  return db;
}

std::string heroic_json(std::string_view kind) {
  std::string out = kind == "gog_library" ? R"({"games":[)" : kind == "gog_installed" ? R"({"installed":[)" : "[";
  for (int i = 0; i < kRecords; ++i) {
    if (i > 0) out += ',';
    if (kind == "gog_library") {
      out += fmt::format(R"({{"app_name":"{}","title":"GOG Game {}","art_cover":"https://images.gog.com/{}.jpg"}})",
                         2000000 + i, i, i);
    } else if (kind == "gog_installed") {
      out += fmt::format(R"({{"appName":"{}","install_path":"/games/gog/{}","install_size":"{}.5 GiB"}})", 2000000 + i,
                         i, i % 90);
    } else if (kind == "nile_library") {
      out += fmt::format(R"({{"id":"e{}","product":{{"id":"amzn1.adg.product.n{}","title":"Nile Game {}"}}}})", i, i, i);
    } else {
      out += fmt::format(R"({{"id":"amzn1.adg.product.n{}","path":"/games/amazon/{}","size":{}}})", i, i, i * 1000);
    }
  }
  out += kind == "gog_library" || kind == "gog_installed" ? "]}" : "]";
  return out;
}

void BM_LocalLaunchers(benchmark::State& state) {
  TempDir dir;
  write_lutris(dir.path() / "lutris/pga.db");
  write_itch(dir.path() / "itch/db/butler.db");
  write_galaxy(dir.path() / "GOG.com/Galaxy/storage/galaxy-2.0.db");
  write_amazon(dir.path() / "Amazon Games/GameInstallInfo.sqlite");
  dir.write("Battle.net/Agent/product.db", product_db());
  dir.write("heroic/store_cache/gog_library.json", heroic_json("gog_library"));
  dir.write("heroic/gog_store/installed.json", heroic_json("gog_installed"));
  dir.write("heroic/nile_config/nile/library.json", heroic_json("nile_library"));
  dir.write("heroic/nile_config/nile/installed.json", heroic_json("nile_installed"));
  std::size_t records = 0;
  for (auto _ : state) {
    records = 0;
    for (const SourceBatch& batch :
         {read_lutris_database(dir.path() / "lutris/pga.db"), read_itch_database(dir.path() / "itch/db/butler.db"),
          read_heroic_folder(dir.path() / "heroic"),
          read_gog_galaxy_database(dir.path() / "GOG.com/Galaxy/storage/galaxy-2.0.db"),
          read_battlenet_product_db(dir.path() / "Battle.net/Agent/product.db"),
          read_amazon_games_database(dir.path() / "Amazon Games/GameInstallInfo.sqlite")}) {
      records += batch.games.size();
    }
    benchmark::DoNotOptimize(records);
  }
  if (records != 7 * kRecords) state.SkipWithError(fmt::format("read {} records", records).c_str());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records));
}
BENCHMARK(BM_LocalLaunchers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
