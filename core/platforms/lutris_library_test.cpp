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
    " (5, 'No Id Service', 'gone', 'linux', 'Linux', '', 0, NULL, NULL, 'gog', '', NULL);"
    // The favourite and hidden categories Lutris makes, two of the user's
    // own, a repeated row and a row of a category that is gone.
    "INSERT INTO categories VALUES (1, 'favorite'), (2, '.hidden'), (3, 'RPG'), (4, '通关');"
    "INSERT INTO games_categories VALUES (1, 4), (1, 1), (1, 3), (1, 4), (2, 2), (3, 9);";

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
  EXPECT_EQ(witcher.tags, (std::vector<std::string>{"通关", "RPG"}));
  EXPECT_EQ(witcher.favorite, true);
  EXPECT_EQ(witcher.hidden, false);
  EXPECT_EQ(witcher.marks_by, std::vector<Launcher>{Launcher::Lutris});

  const PlatformGame& doom = batch.games[1];
  EXPECT_EQ(doom.media_key, "lutris|2");
  EXPECT_FALSE(doom.install);
  EXPECT_FALSE(doom.playtime_minutes);
  EXPECT_FALSE(doom.last_played_at);
  EXPECT_TRUE(doom.tags.empty());
  EXPECT_EQ(doom.favorite, false);
  EXPECT_EQ(doom.hidden, true);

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
  // No categories: Lutris keeps no marks of it, and says nothing of that.
  EXPECT_TRUE(batch.games[0].tags.empty());
  EXPECT_EQ(batch.games[0].favorite, std::nullopt);
  EXPECT_EQ(batch.games[0].hidden, std::nullopt);
  EXPECT_TRUE(batch.games[0].marks_by.empty());
  EXPECT_EQ(batch.note_kind, NoteKind::Info);
}

TEST_F(LutrisTest, CoversOnlyFromInsideTheCoverFolder) {
  TestDatabase db(db_path());
  db.exec("CREATE TABLE games(id INTEGER PRIMARY KEY, name TEXT, slug TEXT);"
          "INSERT INTO games VALUES (1, 'Here', 'here'), (2, 'Linked Out', 'linked'), (3, 'Climbs', '../secret'),"
          " (4, 'No File', 'nothing'), (5, 'Dots', '..');");
  db.close();
  dir_.write("share/lutris/coverart/here.jpg", "\xFF\xD8\xFFpicture");
  dir_.write("share/secret.jpg", "private");
  // Windows lets only some users make links; where none can be made the
  // record has no such file, which the test checks the same way.
  std::error_code no_links;
  std::filesystem::create_symlink(dir_.path() / "share/secret.jpg", dir_.path() / "share/lutris/coverart/linked.jpg",
                                  no_links);

  const SourceBatch batch = read_lutris_database(db_path());
  ASSERT_EQ(batch.games.size(), 5u);
  const auto folder = db_path().parent_path() / "coverart";
  EXPECT_EQ(batch.games[0].cover_file, std::filesystem::canonical(folder / "here.jpg"));
  EXPECT_EQ(batch.games[0].cover_folder, folder);
  for (std::size_t i = 1; i < 5; ++i) {
    EXPECT_FALSE(batch.games[i].cover_file) << batch.games[i].title;
    EXPECT_FALSE(batch.games[i].cover_folder) << batch.games[i].title;
  }
  EXPECT_FALSE(lutris_cover_file(folder, "../secret.jpg"));
  EXPECT_FALSE(lutris_cover_file(folder, folder / "here.jpg"));
}

TEST(LutrisSettings, PgaPathOfTheLutrisSection) {
  const std::pair<const char*, std::optional<std::filesystem::path>> cases[] = {
      {"[lutris]\npga_path = /data/lutris/pga.db\n", "/data/lutris/pga.db"},
      {"[services]\npga_path = /elsewhere.db\n[lutris]\nwidth = 800\nPGA_Path: /x/100%%/pga.db\r\n", "/x/100%/pga.db"},
      {"[lutris]\n# pga_path = /commented.db\n; pga_path = /commented.db\n", std::nullopt},
      {"[lutris]\npga_path = /first.db\npga_path = /last.db\n", "/last.db"},
      {"[lutris]\npga_path = relative/pga.db\n", std::nullopt},
      {"[lutris]\npga_path = /a/%(home)s/pga.db\n", std::nullopt},
      {"[lutris]\n  pga_path = /continued.db\n", std::nullopt},
      {"pga_path = /outside-any-section.db\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(lutris_pga_path(text), expected) << text;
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
