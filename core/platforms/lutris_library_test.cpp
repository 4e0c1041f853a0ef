#include "core/platforms/lutris_library.hpp"

#include <gtest/gtest.h>

#include "core/platforms/sqlite_test_support.hpp"
#include "core/platforms/test_support.hpp"

namespace zf::platforms {
namespace {

using testing::folder_picture;
using testing::TempDir;
using testing::TestDatabase;

// The "games" table as Lutris creates it (database/schema.py), in WAL mode
// as a running Lutris leaves it, with a column from a newer version.
constexpr std::string_view kSchema =
    "CREATE TABLE games(id INTEGER PRIMARY KEY, name TEXT, sortname TEXT, slug TEXT, installer_slug TEXT,"
    " parent_slug TEXT, platform TEXT, runner TEXT, executable TEXT, directory TEXT, updated DATETIME,"
    " lastplayed INTEGER, installed INTEGER, installed_at INTEGER, year INTEGER, configpath TEXT,"
    " has_custom_banner INTEGER, has_custom_icon INTEGER, has_custom_coverart_big INTEGER, playtime REAL,"
    " service TEXT, service_id TEXT, discord_id TEXT, from_the_future TEXT);"
    "CREATE TABLE categories(id INTEGER PRIMARY KEY, name TEXT UNIQUE);"
    "CREATE TABLE games_categories(game_id INTEGER, category_id INTEGER);";

constexpr std::string_view kRows =
    "INSERT INTO games(id, name, slug, runner, platform, directory, installed, lastplayed, playtime, service,"
    " service_id, from_the_future) VALUES"
    " (1, '巫师 3', 'the-witcher-3', 'wine', 'Windows', '/games/witcher3', 1, 1700000000, 12.5, 'gog',"
    "  '1207664663', 'x'),"
    " (2, 'Doom', 'doom', 'linux', 'Linux', '/games/doom', 0, 0, 0, NULL, NULL, NULL),"
    " (3, 'Portal', 'portal', 'steam', 'Linux', '', 1, NULL, 1.0, 'steam', '400', NULL),"
    " (4, 'Humble Thing', 'humble-thing', 'linux', 'Linux', '/g/h', 1, NULL, NULL, 'humblebundle', 'abc_1', NULL),"
    " (5, 'No Id Service', 'gone', 'linux', 'Linux', '', 0, NULL, NULL, 'gog', '', NULL);";

class LutrisTest : public ::testing::Test {
 protected:
  std::filesystem::path db_path() const { return dir_.path() / "share/lutris/pga.db"; }
  TempDir dir_;
};

TEST_F(LutrisTest, EveryGameWithItsStoreInstallAndPlayTime) {
  TestDatabase db(db_path());
  db.use_wal();
  db.exec(kSchema);
  db.exec(kRows);
  const auto before = folder_picture(db_path().parent_path());

  const SourceBatch batch = read_lutris_database(db_path());
  EXPECT_EQ(folder_picture(db_path().parent_path()), before);
  ASSERT_EQ(batch.games.size(), 5u) << batch.note;
  EXPECT_EQ(batch.note_kind, NoteKind::Info);
  EXPECT_NE(batch.note.find("5 个游戏，其中 3 个已安装"), std::string::npos) << batch.note;

  const PlatformGame& witcher = batch.games[0];
  EXPECT_EQ(witcher.media_key, "gog|1207664663");
  EXPECT_EQ(witcher.title, "巫师 3");
  EXPECT_EQ(witcher.playtime_minutes, 750u);
  EXPECT_EQ(witcher.last_played_at, "2023-11-14T22:13:20Z");
  ASSERT_TRUE(witcher.install);
  EXPECT_EQ(witcher.install->launcher, Launcher::Lutris);
  EXPECT_EQ(witcher.install->app_name, "1");
  EXPECT_EQ(witcher.install_dir, std::filesystem::path("/games/witcher3"));

  const PlatformGame& doom = batch.games[1];
  EXPECT_EQ(doom.media_key, "lutris|2");
  EXPECT_FALSE(doom.install);
  EXPECT_FALSE(doom.playtime_minutes);
  EXPECT_FALSE(doom.last_played_at);

  EXPECT_EQ(batch.games[2].media_key, "lutris|3");
  EXPECT_EQ(batch.games[2].steam_app_id, 400u);
  EXPECT_FALSE(batch.games[2].install_dir);
  EXPECT_EQ(batch.games[3].media_key, "humble|abc_1");
  EXPECT_EQ(batch.games[4].media_key, "lutris|5");
}

TEST_F(LutrisTest, OlderSchemaWithoutPlayTimeStillReads) {
  TestDatabase db(db_path());
  db.exec("CREATE TABLE games(id INTEGER PRIMARY KEY, name TEXT, slug TEXT, installed INTEGER);"
          "INSERT INTO games VALUES (7, 'Old', 'old', 1);");
  db.close();
  const SourceBatch batch = read_lutris_database(db_path());
  ASSERT_EQ(batch.games.size(), 1u);
  EXPECT_EQ(batch.games[0].media_key, "lutris|7");
  EXPECT_FALSE(batch.games[0].playtime_minutes);
  EXPECT_TRUE(batch.games[0].install);
}

TEST_F(LutrisTest, DamagedOrForeignDatabaseIsAWarningAndMissingIsSilent) {
  EXPECT_EQ(read_lutris_database(db_path()).note, "");
  dir_.write("share/lutris/pga.db", "SQLite format 3" + std::string(200, '\0'));
  SourceBatch damaged = read_lutris_database(db_path());
  EXPECT_TRUE(damaged.games.empty());
  EXPECT_EQ(damaged.note_kind, NoteKind::Warning);
  EXPECT_NE(damaged.note.find("Lutris"), std::string::npos);

  std::filesystem::remove(db_path());
  TestDatabase db(db_path());
  db.exec("CREATE TABLE something_else(id INTEGER);");
  db.close();
  SourceBatch foreign = read_lutris_database(db_path());
  EXPECT_EQ(foreign.note_kind, NoteKind::Warning);
  EXPECT_NE(foreign.note_detail.find("games"), std::string::npos) << foreign.note_detail;
  EXPECT_EQ(foreign.note.find(db_path().string()), std::string::npos) << foreign.note;
}

}  // namespace
}  // namespace zf::platforms
