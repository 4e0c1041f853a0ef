#include "core/platforms/amazon_games.hpp"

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

TEST(AmazonGames, InstalledGamesFromTheInstallDatabase) {
  TempDir dir;
  const auto db_path = dir.path() / "Amazon Games/Data/Games/Sql/GameInstallInfo.sqlite";
  TestDatabase db(db_path);
  db.use_wal();
  db.exec(kAmazonGamesSchema);
  // A column a newer version might add is not read.
  db.exec("ALTER TABLE DbSet ADD COLUMN Newer TEXT;"
          "INSERT INTO DbSet(Id, InstallDirectory, Installed, ProductTitle) VALUES"
          " ('amzn1.adg.product.1', 'C:\\Amazon Games\\Library\\Game One', 1, '游戏一'),"
          " ('amzn1.adg.product.2', '', 0, 'Uninstalled'),"
          " ('', 'C:\\x', 1, 'No Id');");
  const auto before = folder_picture(db_path.parent_path());
  const SourceBatch batch = read_amazon_games_database(db_path);
  EXPECT_EQ(folder_picture(db_path.parent_path()), before);
  ASSERT_EQ(batch.games.size(), 2u) << batch.note;
  EXPECT_EQ(batch.games[0].media_key, "amazon|amzn1.adg.product.1");
  EXPECT_EQ(batch.games[0].title, "游戏一");
  ASSERT_TRUE(batch.games[0].install);
  EXPECT_EQ(batch.games[0].install->launcher, Launcher::Amazon);
  EXPECT_EQ(batch.games[0].install_dir, path_from_utf8("C:\\Amazon Games\\Library\\Game One"));
  EXPECT_FALSE(batch.games[1].install);
}

TEST(AmazonGames, TruncatedDatabaseIsAWarning) {
  TempDir dir;
  const auto db_path = dir.path() / "GameInstallInfo.sqlite";
  {
    TestDatabase db(db_path);
    db.exec("CREATE TABLE DbSet(Id TEXT, ProductTitle TEXT, InstallDirectory TEXT, Installed INTEGER);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
            " INSERT INTO DbSet SELECT 'id' || i, hex(randomblob(30)), 'C:\\x', 1 FROM n;");
  }
  const std::string whole = testing::file_bytes(db_path);
  dir.write("GameInstallInfo.sqlite", whole.substr(0, whole.size() / 3));
  const SourceBatch batch = read_amazon_games_database(db_path);
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note_kind, NoteKind::Warning);
}

}  // namespace
}  // namespace zf::platforms
