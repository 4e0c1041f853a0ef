#include "core/platforms/sqlite_copy.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>
#include <utility>

#include "core/util/path_text.hpp"

namespace zf::platforms {

namespace fs = std::filesystem;

std::optional<std::int64_t> sql_integer(const SqlValue& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
  if (const auto* real = std::get_if<double>(&value)) {
    if (*real >= -9.2e18 && *real <= 9.2e18) return static_cast<std::int64_t>(*real);
    return std::nullopt;
  }
  if (const auto* text = std::get_if<std::string>(&value)) {
    std::int64_t parsed = 0;
    const char* end = text->data() + text->size();
    const char* begin = text->data() + (text->starts_with('+') ? 1 : 0);
    const auto [at, error] = std::from_chars(begin, end, parsed);
    if (error == std::errc() && at == end && begin != end) return parsed;
  }
  return std::nullopt;
}

std::optional<double> sql_real(const SqlValue& value) {
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return static_cast<double>(*integer);
  if (const auto* text = std::get_if<std::string>(&value)) {
    double parsed = 0;
    const char* end = text->data() + text->size();
    const auto [at, error] = std::from_chars(text->data(), end, parsed);
    if (error == std::errc() && at == end && !text->empty()) return parsed;
  }
  return std::nullopt;
}

std::string sql_text(const SqlValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
  return {};
}

namespace {

// How long SQLite may work on one database before the read is given up.
constexpr std::chrono::seconds kWorkBudget{5};

struct Connection {
  sqlite3* db = nullptr;
  std::chrono::steady_clock::time_point until;
  ~Connection() { sqlite3_close_v2(db); }
};

int stop_when_late(void* context) {
  const auto* connection = static_cast<const Connection*>(context);
  return std::chrono::steady_clock::now() > connection->until ? 1 : 0;
}

SqliteFailure damaged(sqlite3* db, std::string_view what) {
  return SqliteFailure{SqliteFailureKind::Damaged,
                       fmt::format("{}：{}", what, db != nullptr ? sqlite3_errmsg(db) : "SQLite 不可用")};
}

// A name in double quotes, inner quotes doubled, for a table or column that
// is not a parameter.
std::string quoted_name(std::string_view name) {
  std::string out = "\"";
  for (const char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

// The statement of `sql` with `bound` as its one text parameter (when given),
// run to the end, each row handed to `row`.
template <class OnRow>
Expected<void, SqliteFailure> each_row(sqlite3* db, const std::string& sql, const std::string* bound, OnRow&& row) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    return make_unexpected(damaged(db, "读取失败"));
  }
  struct Finalize {
    sqlite3_stmt* statement;
    ~Finalize() { sqlite3_finalize(statement); }
  } finalize{statement};
  if (bound != nullptr) sqlite3_bind_text(statement, 1, bound->data(), static_cast<int>(bound->size()), SQLITE_STATIC);
  for (;;) {
    const int step = sqlite3_step(statement);
    if (step == SQLITE_DONE) return {};
    if (step != SQLITE_ROW) return make_unexpected(damaged(db, "读取失败"));
    if (!row(statement)) return {};
  }
}

SqlValue value_at(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
      const int size = sqlite3_column_bytes(statement, column);
      return std::string(bytes != nullptr ? bytes : "", bytes != nullptr ? static_cast<std::size_t>(size) : 0);
    }
    default:
      return std::monostate{};
  }
}

Expected<SqlTable, SqliteFailure> read_table(sqlite3* db, const TableQuery& query) {
  SqlTable table;
  std::vector<std::string> present_columns;
  auto listed = each_row(db, "SELECT name FROM pragma_table_info(?1)", &query.table, [&](sqlite3_stmt* statement) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    if (name != nullptr) present_columns.emplace_back(name);
    return true;
  });
  if (!listed) return make_unexpected(listed.error());
  // Only real tables are read: a view of the same name could run any query.
  bool is_table = false;
  auto kind = each_row(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", &query.table,
                       [&](sqlite3_stmt*) {
                         is_table = true;
                         return false;
                       });
  if (!kind) return make_unexpected(kind.error());
  if (!is_table || present_columns.empty()) return table;
  table.present = true;

  std::string select = "SELECT ";
  for (std::size_t i = 0; i < query.columns.size(); ++i) {
    if (i > 0) select += ", ";
    const bool has = std::find(present_columns.begin(), present_columns.end(), query.columns[i]) != present_columns.end();
    select += has ? quoted_name(query.columns[i]) : std::string("NULL");
  }
  if (query.columns.empty()) select += "NULL";
  select += fmt::format(" FROM {} LIMIT {}", quoted_name(query.table), kSqliteRowCap);
  const int count = static_cast<int>(query.columns.size());
  auto read = each_row(db, select, nullptr, [&](sqlite3_stmt* statement) {
    std::vector<SqlValue>& row = table.rows.emplace_back();
    row.reserve(query.columns.size());
    for (int column = 0; column < count; ++column) row.push_back(value_at(statement, column));
    return true;
  });
  if (!read) return make_unexpected(read.error());
  return table;
}

Expected<std::vector<SqlTable>, SqliteFailure> read_tables(Connection& connection, std::span<const TableQuery> queries) {
  sqlite3* db = connection.db;
  connection.until = std::chrono::steady_clock::now() + kWorkBudget;
  sqlite3_progress_handler(db, 10000, stop_when_late, &connection);
  // The file is another program's: its schema may not run functions or
  // change anything, and nothing here writes.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
  std::vector<SqlTable> tables;
  tables.reserve(queries.size());
  for (const TableQuery& query : queries) {
    auto table = read_table(db, query);
    if (!table) return make_unexpected(table.error());
    tables.push_back(std::move(*table));
  }
  return tables;
}

// A folder of this process's own under the system's temporary folder,
// deleted with everything in it when this goes.
class PrivateFolder {
 public:
  static Expected<PrivateFolder, std::string> make() {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) return make_unexpected(error.message());
    std::random_device random;
    for (int attempt = 0; attempt < 8; ++attempt) {
      const fs::path candidate = base / fmt::format("zenfold-db-{:08x}{:08x}", random(), random());
      if (fs::create_directory(candidate, error)) {
        fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
        return PrivateFolder(candidate);
      }
      if (error) return make_unexpected(error.message());
    }
    return make_unexpected(std::string("临时目录名用尽"));
  }
  PrivateFolder(PrivateFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  ~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const fs::path& path() const { return path_; }

 private:
  explicit PrivateFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

bool write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

Expected<std::vector<SqlTable>, SqliteFailure> read_sqlite_copy(const fs::path& database,
                                                                std::span<const TableQuery> queries) {
  std::error_code error;
  if (!fs::exists(database, error)) return make_unexpected(SqliteFailure{SqliteFailureKind::Missing, "文件不存在"});
  // Each file is read once, whole, before anything is written: the copy is
  // the database as it was at that moment, with the log written so far.
  auto main_bytes = read_file_limited(database, kSqliteFileCap);
  if (!main_bytes) return make_unexpected(SqliteFailure{SqliteFailureKind::Unreadable, main_bytes.error().message});
  fs::path wal_path = database;
  wal_path += "-wal";
  std::optional<std::string> wal_bytes;
  if (is_regular_file_at(wal_path)) {
    auto wal = read_file_limited(wal_path, kSqliteFileCap);
    if (!wal) return make_unexpected(SqliteFailure{SqliteFailureKind::Unreadable, wal.error().message});
    wal_bytes = std::move(*wal);
  }

  auto folder = PrivateFolder::make();
  if (!folder) {
    return make_unexpected(SqliteFailure{SqliteFailureKind::Unreadable, fmt::format("建不了临时目录：{}", folder.error())});
  }
  const fs::path copy = folder->path() / "copy.db";
  fs::path copy_wal = copy;
  copy_wal += "-wal";
  if (!write_bytes(copy, *main_bytes) || (wal_bytes && !write_bytes(copy_wal, *wal_bytes))) {
    return make_unexpected(SqliteFailure{SqliteFailureKind::Unreadable, "复制到临时目录失败"});
  }

  Connection connection;
  const std::string name = path_to_utf8(copy);
  // Opened for writing so that SQLite can take the copied log in; nothing
  // is written to the tables (query_only) and the copy is deleted after.
  if (sqlite3_open_v2(name.c_str(), &connection.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    return make_unexpected(damaged(connection.db, "打不开"));
  }
  return read_tables(connection, queries);
}

Expected<std::vector<SqlTable>, SqliteFailure> read_sqlite_bytes(std::string_view bytes,
                                                                 std::span<const TableQuery> queries) {
  Connection connection;
  if (sqlite3_open_v2(":memory:", &connection.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    return make_unexpected(damaged(connection.db, "打不开"));
  }
  auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() == 0 ? 1 : bytes.size()));
  if (buffer == nullptr) return make_unexpected(damaged(connection.db, "内存不足"));
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  // A database in write-ahead-log mode (format bytes 18 and 19 set to 2)
  // reads in memory only as a rollback-journal one.
  if (bytes.size() >= 20 && buffer[18] == 2 && buffer[19] == 2) buffer[18] = buffer[19] = 1;
  const int flags = SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY;
  if (sqlite3_deserialize(connection.db, "main", buffer, static_cast<sqlite3_int64>(bytes.size()),
                          static_cast<sqlite3_int64>(bytes.size()), flags) != SQLITE_OK) {
    return make_unexpected(damaged(connection.db, "打不开"));
  }
  return read_tables(connection, queries);
}

std::string sqlite_failure_note(std::string_view source, const SqliteFailure& failure) {
  switch (failure.kind) {
    case SqliteFailureKind::Missing:
      return fmt::format("{}：没有找到它的游戏记录", source);
    case SqliteFailureKind::Unreadable:
      return fmt::format("{}：读不了它的游戏记录，这次没有列出它的游戏。", source);
    case SqliteFailureKind::Damaged:
      break;
  }
  return fmt::format("{}：游戏记录已损坏或是读不懂的新版本，这次没有列出它的游戏。", source);
}

std::string sqlite_failure_detail(const fs::path& path, const SqliteFailure& failure) {
  if (failure.detail.empty()) return path_to_utf8(path);
  return fmt::format("{}：{}", path_to_utf8(path), failure.detail);
}

std::optional<std::vector<SqlTable>> read_launcher_tables(std::string_view source, const fs::path& database,
                                                          std::span<const TableQuery> queries, SourceBatch& batch) {
  auto tables = read_sqlite_copy(database, queries);
  if (tables && !queries.empty() && !(*tables)[0].present) {
    tables = make_unexpected(SqliteFailure{SqliteFailureKind::Damaged, fmt::format("没有 {} 表", queries[0].table)});
  }
  if (tables) return std::move(*tables);
  if (tables.error().kind != SqliteFailureKind::Missing) {
    batch.note = sqlite_failure_note(source, tables.error());
    batch.note_kind = NoteKind::Warning;
    batch.note_detail = sqlite_failure_detail(database, tables.error());
  }
  return std::nullopt;
}

}  // namespace zf::platforms
