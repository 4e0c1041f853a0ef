#include "core/platforms/itch_caves.hpp"

#include <gtest/gtest.h>

#include "core/platforms/launcher_schemas.hpp"
#include "core/platforms/sqlite_test_support.hpp"
#include "core/platforms/test_support.hpp"

namespace zf::platforms {
namespace {

using testing::folder_picture;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestDatabase;

// The tables as butler's models declare them (database/models), with a
// column a newer butler might add.
constexpr std::string_view kSchema = kItchButlerSchema;

constexpr std::string_view kRows =
    "INSERT INTO install_locations VALUES ('loc-1', '/home/u/.config/itch/apps');"
    "INSERT INTO games(id, title, cover_url, still_cover_url) VALUES"
    " (1001, '小小冒险', 'https://img.itch.zone/a.gif', 'https://img.itch.zone/a.png'),"
    " (1002, 'Custom Place', 'http://insecure/x.png', NULL);"
    "INSERT INTO caves(id, game_id, last_touched_at, seconds_run, installed_size, install_location_id,"
    " install_folder_name, custom_install_folder, pinned) VALUES"
    " ('cave-a', 1001, '2023-11-15 06:13:20.5+08:00', 3725, 52428800, 'loc-1', 'little-adventure', NULL, 0),"
    " ('cave-b', 1002, NULL, 0, NULL, 'loc-1', 'custom', '/mnt/games/custom', 0),"
    " ('cave-c', 1001, NULL, 10, 1, 'loc-1', 'second-copy', NULL, 0),"
    " ('cave-d', 1003, 1700000000, NULL, NULL, 'loc-x', 'orphan', NULL, 0);";

TEST(ItchCaves, InstalledGamesWithPlayTimeSizeAndFolder) {
  TempDir dir;
  const auto db_path = dir.path() / "itch/db/butler.db";
  TestDatabase db(db_path);
  db.use_wal();
  db.exec(kSchema);
  db.exec(kRows);
  const auto before = folder_picture(db_path.parent_path());

  const SourceBatch batch = read_itch_database(db_path);
  EXPECT_EQ(folder_picture(db_path.parent_path()), before);
  ASSERT_EQ(batch.games.size(), 3u) << batch.note;
  const PlatformGame& first = batch.games[0];
  EXPECT_EQ(first.media_key, "itch|1001");
  EXPECT_EQ(first.title, "小小冒险");
  EXPECT_EQ(first.cover_url, "https://img.itch.zone/a.gif");
  EXPECT_EQ(first.playtime_minutes, 62u);
  EXPECT_EQ(first.last_played_at, "2023-11-14T22:13:20Z");
  EXPECT_EQ(first.size_on_disk, 52428800u);
  EXPECT_EQ(first.install_dir, std::filesystem::path("/home/u/.config/itch/apps/little-adventure"));
  ASSERT_TRUE(first.install);
  EXPECT_EQ(first.install->launcher, Launcher::Itch);
  EXPECT_EQ(first.install->app_name, "cave-a");

  EXPECT_EQ(batch.games[1].install_dir, std::filesystem::path("/mnt/games/custom"));
  EXPECT_FALSE(batch.games[1].cover_url);
  EXPECT_FALSE(batch.games[1].playtime_minutes);
  EXPECT_EQ(batch.games[2].media_key, "itch|1003");
  EXPECT_EQ(batch.games[2].title, "");
  EXPECT_EQ(batch.games[2].last_played_at, "2023-11-14T22:13:20Z");
  EXPECT_FALSE(batch.games[2].install_dir);
}

TEST(ItchCaves, DamagedDatabaseIsAWarning) {
  TempDir dir;
  const auto path = dir.write("itch/db/butler.db", std::string(1000, 'z'));
  const SourceBatch batch = read_itch_database(path);
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note_kind, NoteKind::Warning);
}

TEST(ItchCaves, FoundUnderTheConfigFolder) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  ScopedEnv app_data("APPDATA", dir.path().string());
  TestDatabase db(dir.path() / "itch/db/butler.db");
  db.exec(kSchema);
  db.exec(kRows);
  db.close();
  EXPECT_EQ(read_itch_caves().games.size(), 3u);
}

}  // namespace
}  // namespace zf::platforms
