#include "core/platforms/gog_galaxy.hpp"

#include <gtest/gtest.h>

#include "core/platforms/launcher_schemas.hpp"
#include "core/platforms/sqlite_test_support.hpp"
#include "core/platforms/test_support.hpp"
#include "core/util/path_text.hpp"

namespace zf::platforms {
namespace {

using testing::folder_picture;
using testing::TempDir;
using testing::TestDatabase;

constexpr std::string_view kRows =
    "INSERT INTO GamePieceTypes VALUES (1, 'title'), (2, 'originalImages'), (3, 'allGameReleases'),"
    " (4, 'originalTitle'), (5, 'meta');"
    "INSERT INTO LibraryReleases(userId, releaseKey) VALUES (1, 'gog_1207664663'), (1, 'epic_Fortnite'),"
    " (1, 'steam_292030'), (1, 'xboxone_9NBLGGH4R315'), (1, 'psn_CUSA1'), (1, 'gog_1207664663');"
    "INSERT INTO ProductPurchaseDates(gameReleaseKey, userId) VALUES ('gog_2000', 1), ('humble_x', 1);"
    "INSERT INTO GamePieces(releaseKey, gamePieceTypeId, userId, value) VALUES"
    " ('gog_1207664663', 1, 1, '{\"title\":\"巫师 3：狂猎\"}'),"
    " ('gog_1207664663', 2, 1, '{\"verticalCover\":\"https://images.gog.com/v.jpg\",\"background\":\"x\"}'),"
    " ('gog_1207664663', 3, 1, '{\"releases\":[\"gog_1207664663\",\"steam_292030\"]}'),"
    " ('gog_2000', 4, 1, '{\"title\":\"Original Only\"}'),"
    " ('gog_2000', 1, 1, '{\"title\":null}'),"
    " ('epic_Fortnite', 1, 1, 'not json'),"
    " ('xboxone_9NBLGGH4R315', 1, 1, '{\"title\":\"Halo\"}');"
    "INSERT INTO GameTimes VALUES (1, 'gog_1207664663', 600), (2, 'gog_1207664663', 30), (1, 'epic_Fortnite', 0);"
    "INSERT INTO LastPlayedDates VALUES (1, 'gog_1207664663', '2023-11-14 22:13:20');"
    "INSERT INTO InstalledBaseProducts VALUES (1207664663, 'C:\\Games\\The Witcher 3', NULL), (3000, '', NULL);"
    // Tags of two accounts, one repeated and one blank; a release hidden by
    // one account of two, one shown, and a tag of a release not owned.
    "INSERT INTO UserReleaseTags VALUES (1, 'gog_1207664663', '通关'), (1, 'gog_1207664663', 'RPG'),"
    " (2, 'gog_1207664663', '通关'), (1, 'gog_1207664663', '  '), (1, 'epic_Fortnite', '多人'),"
    " (1, 'gog_9999', 'gone');"
    "INSERT INTO UserReleaseProperties VALUES (1, 'epic_Fortnite', 0, 0), (2, 'epic_Fortnite', 1, 0),"
    " (1, 'xboxone_9NBLGGH4R315', 0, 0);";

TEST(GogGalaxy, OwnedReleasesOfEveryLinkedStore) {
  TempDir dir;
  const auto db_path = dir.path() / "GOG.com/Galaxy/storage/galaxy-2.0.db";
  TestDatabase db(db_path);
  db.use_wal();
  db.exec(kGogGalaxySchema);
  db.exec(kRows);
  const auto before = folder_picture(db_path.parent_path());

  const SourceBatch batch = read_gog_galaxy_database(db_path);
  EXPECT_EQ(folder_picture(db_path.parent_path()), before);
  ASSERT_EQ(batch.games.size(), 5u) << batch.note;
  EXPECT_NE(batch.note.find("1 个 Steam 版本"), std::string::npos) << batch.note;
  EXPECT_NE(batch.note.find("其他平台的 2 个版本"), std::string::npos) << batch.note;

  const PlatformGame& witcher = batch.games[0];
  EXPECT_EQ(witcher.media_key, "gog|1207664663");
  EXPECT_EQ(witcher.title, "巫师 3：狂猎");
  EXPECT_EQ(witcher.cover_url, "https://images.gog.com/v.jpg");
  EXPECT_EQ(witcher.steam_app_id, 292030u);
  EXPECT_EQ(witcher.playtime_minutes, 630u);
  EXPECT_EQ(witcher.last_played_at, "2023-11-14T22:13:20Z");
  ASSERT_TRUE(witcher.install);
  EXPECT_EQ(witcher.install->launcher, Launcher::GogGalaxy);
  EXPECT_EQ(witcher.install->app_name, "1207664663");
  EXPECT_EQ(witcher.install_dir, path_from_utf8("C:\\Games\\The Witcher 3"));
  EXPECT_EQ(witcher.tags, (std::vector<std::string>{"通关", "RPG"}));
  EXPECT_EQ(witcher.hidden, std::nullopt);
  EXPECT_EQ(witcher.favorite, std::nullopt);
  EXPECT_EQ(witcher.marks_by, std::vector<Launcher>{Launcher::GogGalaxy});
  EXPECT_EQ(batch.games[1].tags, std::vector<std::string>{"多人"});
  EXPECT_EQ(batch.games[1].hidden, true);
  EXPECT_TRUE(batch.games[2].tags.empty());
  EXPECT_EQ(batch.games[2].hidden, false);
  EXPECT_EQ(batch.games[3].hidden, std::nullopt);
  EXPECT_TRUE(batch.games[3].marks_by.empty());

  EXPECT_EQ(batch.games[1].media_key, "epic|Fortnite");
  EXPECT_EQ(batch.games[1].title, "");
  EXPECT_FALSE(batch.games[1].playtime_minutes);
  EXPECT_EQ(batch.games[2].media_key, "xbox|9NBLGGH4R315");
  EXPECT_EQ(batch.games[2].title, "Halo");
  EXPECT_FALSE(batch.games[2].install);
  EXPECT_EQ(batch.games[3].media_key, "gog|2000");
  EXPECT_EQ(batch.games[3].title, "Original Only");
  EXPECT_EQ(batch.games[4].media_key, "gog|3000");
  EXPECT_TRUE(batch.games[4].install);
  EXPECT_FALSE(batch.games[4].install_dir);
}

TEST(GogGalaxy, OlderDatabaseWithoutMarkTablesGivesNoMarks) {
  TempDir dir;
  const auto db_path = dir.path() / "galaxy-2.0.db";
  TestDatabase db(db_path);
  db.exec("CREATE TABLE LibraryReleases(releaseKey TEXT);"
          "INSERT INTO LibraryReleases VALUES ('gog_1');");
  db.close();
  const SourceBatch batch = read_gog_galaxy_database(db_path);
  ASSERT_EQ(batch.games.size(), 1u) << batch.note;
  EXPECT_EQ(batch.note_kind, NoteKind::Info);
  EXPECT_TRUE(batch.games[0].tags.empty());
  EXPECT_EQ(batch.games[0].hidden, std::nullopt);
  EXPECT_TRUE(batch.games[0].marks_by.empty());
}

TEST(GogGalaxy, DatabaseWithoutTheLibraryTableIsAWarning) {
  TempDir dir;
  const auto db_path = dir.path() / "galaxy-2.0.db";
  TestDatabase db(db_path);
  db.exec("CREATE TABLE Something(id INTEGER);");
  db.close();
  const SourceBatch batch = read_gog_galaxy_database(db_path);
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note_kind, NoteKind::Warning);
  // The missing table is named for the log; the note says it in a player's words.
  EXPECT_NE(batch.note_detail.find("LibraryReleases"), std::string::npos) << batch.note_detail;
  EXPECT_EQ(batch.note, "GOG GALAXY：游戏记录已损坏或是读不懂的新版本，这次没有列出它的游戏。");
}

}  // namespace
}  // namespace zf::platforms
