#pragma once
// Reads tables of another program's SQLite database without touching it: the
// database file and its write-ahead log ("<db>-wal", when there is one) are
// copied into a private temporary folder, the copy is read, and the folder is
// deleted. Nothing is ever opened, locked or created beside the original.
//
// Only plain column lists of whole tables are read; joining them is the
// readers' work, over the rows this returns, so each reader is a pure function
// of rows. A column that a table lacks reads as null in every row, so an older
// schema missing an optional column and a newer one with extra columns both
// read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/platforms/record.hpp"
#include "core/util/file.hpp"
#include "core/util/result.hpp"

namespace zf::platforms {

// One value of a row: null, an integer, a real, or text (blobs read as their
// bytes).
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// The integer of a value: an integer as it is, a real truncated when it fits,
// a text of decimal digits (optionally signed); none for anything else.
std::optional<std::int64_t> sql_integer(const SqlValue& value);
// The real of a value: an integer or real; a decimal text; none otherwise.
std::optional<double> sql_real(const SqlValue& value);
// The text of a value: a text as it is, an integer in decimal; "" otherwise.
std::string sql_text(const SqlValue& value);

struct TableQuery {
  std::string table;
  std::vector<std::string> columns;
};

struct SqlTable {
  bool present = false;  // the database has a table of that name
  std::vector<std::vector<SqlValue>> rows;  // one value per asked column
};

// Why a database could not be read.
enum class SqliteFailureKind {
  Missing,  // no such file (not a failure to report: the launcher is absent)
  Unreadable,  // not a regular file, too large, or the copy could not be made
  Damaged,  // not a database SQLite can read, or a query failed
};

struct SqliteFailure {
  SqliteFailureKind kind = SqliteFailureKind::Damaged;
  std::string detail;
};

// The largest database that is copied; a launcher's library of tens of
// thousands of games is a few tens of megabytes.
inline constexpr std::uint64_t kSqliteFileCap = 512 * kMebibyte;

// The asked tables of the database at `database`, read from a private copy
// (see above), one SqlTable per query in order. Tables that do not exist give
// a SqlTable with `present` false. A query over at most kSqliteRowCap rows per
// table; SQLite's own work is bounded too, so a hostile schema cannot stall
// the reader. Safe to call from several threads.
Expected<std::vector<SqlTable>, SqliteFailure> read_sqlite_copy(const std::filesystem::path& database,
                                                                std::span<const TableQuery> queries);

// The same over the bytes of a database file (no write-ahead log), for the
// fuzz targets and tests. Pure.
Expected<std::vector<SqlTable>, SqliteFailure> read_sqlite_bytes(std::string_view bytes,
                                                                 std::span<const TableQuery> queries);

inline constexpr std::size_t kSqliteRowCap = 200'000;

// The Chinese note of a failed read of `source`'s database, in a player's
// words (no path, no library's message).
std::string sqlite_failure_note(std::string_view source, const SqliteFailure& failure);

// The same failure for the log: the database's path and the failure's own text.
std::string sqlite_failure_detail(const std::filesystem::path& path, const SqliteFailure& failure);

// The tables of a launcher's database for a source reader: read_sqlite_copy,
// with the first query's table required. When that fails, none, and `batch`
// gets the warning (nothing for a missing file, a launcher that is absent).
std::optional<std::vector<SqlTable>> read_launcher_tables(std::string_view source, const std::filesystem::path& database,
                                                          std::span<const TableQuery> queries, SourceBatch& batch);

}  // namespace zf::platforms
