// Every SQLite reader against its launcher while the launcher writes: the
// database in WAL mode with another connection inside a write transaction.
// The reader sees the committed rows, and the launcher's folder is left as
// it was, with no new files.
#include <gtest/gtest.h>

#include <functional>

#include "core/platforms/amazon_games.hpp"
#include "core/platforms/gog_galaxy.hpp"
#include "core/platforms/itch_caves.hpp"
#include "core/platforms/lutris_library.hpp"
#include "core/platforms/sqlite_test_support.hpp"
#include "core/platforms/test_support.hpp"

namespace zf::platforms {
namespace {

using testing::folder_picture;
using testing::TempDir;
using testing::TestDatabase;

struct WriterCase {
  const char* name;
  const char* schema;     // with one committed game
  const char* pending;    // a second game, inside the open transaction
  std::function<SourceBatch(const std::filesystem::path&)> read;
};

TEST(LauncherDatabases, EachReaderSeesTheCommittedRowsWhileItsLauncherWrites) {
  const WriterCase cases[] = {
      {"lutris", "CREATE TABLE games(id INTEGER PRIMARY KEY, name TEXT, installed INTEGER); INSERT INTO games VALUES (1, 'A', 1);",
       "INSERT INTO games VALUES (2, 'B', 1);", [](const std::filesystem::path& path) { return read_lutris_database(path); }},
      {"itch",
       "CREATE TABLE caves(id TEXT, game_id INTEGER); CREATE TABLE games(id INTEGER, title TEXT);"
       "CREATE TABLE install_locations(id TEXT, path TEXT); INSERT INTO caves VALUES ('c1', 1);",
       "INSERT INTO caves VALUES ('c2', 2);", read_itch_database},
      {"galaxy", "CREATE TABLE LibraryReleases(releaseKey TEXT); INSERT INTO LibraryReleases VALUES ('gog_1');",
       "INSERT INTO LibraryReleases VALUES ('gog_2');", read_gog_galaxy_database},
      {"amazon",
       "CREATE TABLE DbSet(Id TEXT, ProductTitle TEXT, InstallDirectory TEXT, Installed INTEGER);"
       "INSERT INTO DbSet VALUES ('a1', 'A', 'C:\\A', 1);",
       "INSERT INTO DbSet VALUES ('a2', 'B', 'C:\\B', 1);", read_amazon_games_database},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path path = dir.path() / c.name / "launcher.db";
    TestDatabase launcher(path);
    launcher.use_wal();
    launcher.exec(c.schema);
    launcher.exec("BEGIN IMMEDIATE");
    launcher.exec(c.pending);
    const auto before = folder_picture(path.parent_path());
    const SourceBatch batch = c.read(path);
    EXPECT_EQ(batch.games.size(), 1u) << batch.note;
    EXPECT_EQ(batch.note_kind, NoteKind::Info);
    EXPECT_EQ(folder_picture(path.parent_path()), before);
    launcher.exec("COMMIT");
    EXPECT_EQ(c.read(path).games.size(), 2u);
  }
}

}  // namespace
}  // namespace zf::platforms
