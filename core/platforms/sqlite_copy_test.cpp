#include "core/platforms/sqlite_copy.hpp"

#include <gtest/gtest.h>

#include "core/platforms/sqlite_test_support.hpp"
#include "core/platforms/test_support.hpp"

namespace zf::platforms {
namespace {

using testing::folder_picture;
using testing::TempDir;
using testing::TestDatabase;

const TableQuery kGames[] = {{"games", {"id", "name", "added_later"}}};

class SqliteCopyTest : public ::testing::Test {
 protected:
  std::filesystem::path db_path() const { return dir_.path() / "launcher" / "games.db"; }

  // A launcher's database as it is while the launcher runs: two rows in the
  // main file, a third only in its write-ahead log.
  void write_running_launcher(TestDatabase& db) {
    db.use_wal();
    db.exec("CREATE TABLE games(id INTEGER PRIMARY KEY, name TEXT, extra TEXT);"
            "INSERT INTO games VALUES (1, '星际', 'x'), (2, 'Two', NULL);"
            "PRAGMA wal_checkpoint(TRUNCATE);"
            "INSERT INTO games VALUES (3, 'In the log', NULL);");
  }

  static std::vector<std::string> names(const SqlTable& table) {
    std::vector<std::string> out;
    for (const auto& row : table.rows) out.push_back(sql_text(row[1]));
    return out;
  }

  TempDir dir_;
};

TEST_F(SqliteCopyTest, ReadsTheLogWithoutTouchingTheLaunchersFolder) {
  TestDatabase db(db_path());
  write_running_launcher(db);
  ASSERT_TRUE(std::filesystem::exists(db_path().string() + "-wal"));
  const auto before = folder_picture(db_path().parent_path());

  auto tables = read_sqlite_copy(db_path(), kGames);
  ASSERT_TRUE(tables) << tables.error().detail;
  ASSERT_EQ(tables->size(), 1u);
  EXPECT_TRUE((*tables)[0].present);
  EXPECT_EQ(names((*tables)[0]), (std::vector<std::string>{"星际", "Two", "In the log"}));
  // The column the table lacks reads as null; the one it has beyond the
  // asked ones is not read.
  for (const auto& row : (*tables)[0].rows) EXPECT_TRUE(std::holds_alternative<std::monostate>(row[2]));
  EXPECT_EQ(folder_picture(db_path().parent_path()), before);
}

TEST_F(SqliteCopyTest, ReadsTheCommittedRowsWhileAnotherConnectionWrites) {
  for (const bool wal : {true, false}) {
    SCOPED_TRACE(wal);
    TestDatabase db(db_path());
    if (wal) db.use_wal();
    db.exec("DROP TABLE IF EXISTS games; CREATE TABLE games(id INTEGER PRIMARY KEY, name TEXT);"
            "INSERT INTO games VALUES (1, 'Committed');"
            "BEGIN IMMEDIATE; INSERT INTO games VALUES (2, 'Pending');");
    const auto before = folder_picture(db_path().parent_path());
    auto tables = read_sqlite_copy(db_path(), kGames);
    ASSERT_TRUE(tables) << tables.error().detail;
    EXPECT_EQ(names((*tables)[0]), std::vector<std::string>{"Committed"});
    EXPECT_EQ(folder_picture(db_path().parent_path()), before);
    db.exec("COMMIT");
  }
}

TEST_F(SqliteCopyTest, MissingTableIsAbsentNotAFailure) {
  TestDatabase db(db_path());
  db.exec("CREATE TABLE other(id INTEGER); CREATE VIEW games AS SELECT 1 AS id, 'view' AS name;");
  db.close();
  auto tables = read_sqlite_copy(db_path(), kGames);
  ASSERT_TRUE(tables) << tables.error().detail;
  EXPECT_FALSE((*tables)[0].present);
  EXPECT_TRUE((*tables)[0].rows.empty());
}

TEST_F(SqliteCopyTest, MissingDamagedAndTruncatedFilesFailByKind) {
  auto missing = read_sqlite_copy(db_path(), kGames);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, SqliteFailureKind::Missing);

  {
    TestDatabase db(db_path());
    db.exec("CREATE TABLE games(id INTEGER PRIMARY KEY, name TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
            " INSERT INTO games(name) SELECT hex(randomblob(40)) FROM n;");
  }
  const std::string whole = testing::file_bytes(db_path());
  ASSERT_GT(whole.size(), 8192u);
  const std::pair<const char*, std::string> cases[] = {
      {"not a database", std::string(4096, 'x')},
      {"header only", whole.substr(0, 100)},
      {"cut in the middle", whole.substr(0, whole.size() / 2)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    dir_.write("cut/games.db", bytes);
    auto tables = read_sqlite_copy(dir_.path() / "cut/games.db", kGames);
    ASSERT_FALSE(tables);
    EXPECT_EQ(tables.error().kind, SqliteFailureKind::Damaged);
    EXPECT_FALSE(sqlite_failure_note("Lutris", tables.error()).empty());
    EXPECT_EQ(sqlite_failure_note("Lutris", tables.error()).find(db_path().string()), std::string::npos);
    EXPECT_NE(sqlite_failure_detail(db_path(), tables.error()).find(db_path().string()), std::string::npos);
    EXPECT_FALSE(read_sqlite_bytes(bytes, kGames));
  }
  auto from_bytes = read_sqlite_bytes(whole, kGames);
  ASSERT_TRUE(from_bytes) << from_bytes.error().detail;
  EXPECT_EQ((*from_bytes)[0].rows.size(), 300u);
}

TEST_F(SqliteCopyTest, FolderThatIsNotAFileIsUnreadable) {
  std::filesystem::create_directories(db_path());
  auto tables = read_sqlite_copy(db_path(), kGames);
  ASSERT_FALSE(tables);
  EXPECT_EQ(tables.error().kind, SqliteFailureKind::Unreadable);
}

TEST(SqlValue, ConvertsTheWaysLaunchersStoreNumbers) {
  EXPECT_EQ(sql_integer(SqlValue{std::int64_t{7}}), 7);
  EXPECT_EQ(sql_integer(SqlValue{7.9}), 7);
  EXPECT_EQ(sql_integer(SqlValue{std::string("-12")}), -12);
  EXPECT_EQ(sql_integer(SqlValue{std::string("12a")}), std::nullopt);
  EXPECT_EQ(sql_integer(SqlValue{std::string("")}), std::nullopt);
  EXPECT_EQ(sql_integer(SqlValue{}), std::nullopt);
  EXPECT_EQ(sql_real(SqlValue{std::string("1.5")}), 1.5);
  EXPECT_EQ(sql_real(SqlValue{std::int64_t{2}}), 2.0);
  EXPECT_EQ(sql_text(SqlValue{std::int64_t{42}}), "42");
  EXPECT_EQ(sql_text(SqlValue{1.5}), "");
}

}  // namespace
}  // namespace zf::platforms
