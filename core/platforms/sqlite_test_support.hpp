#pragma once
// A database the launcher tests write the way a launcher does, through
// SQLite itself, and a picture of a folder to compare before and after a
// read. Header-only so that only tests and benchmarks include it; a failed
// statement throws, which fails the test that ran it.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zf::platforms::testing {

class TestDatabase {
 public:
  explicit TestDatabase(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    const std::string name = path.string();
    if (sqlite3_open(name.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + name);
  }
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;
  ~TestDatabase() { close(); }

  // Runs `sql` (several statements allowed); throws when it fails.
  void exec(std::string_view sql) {
    char* message = nullptr;
    const std::string text(sql);
    const int status = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    const std::string reason = message != nullptr ? message : "";
    sqlite3_free(message);
    if (status != SQLITE_OK) throw std::runtime_error(reason + " in " + text);
  }

  // Write-ahead-log mode without automatic checkpoints, so that what is
  // written after this stays in the "-wal" file while the connection is open.
  void use_wal() { exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"); }

  void close() {
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Every file under `folder` with its bytes.
inline std::map<std::string, std::string> folder_picture(const std::filesystem::path& folder) {
  std::map<std::string, std::string> picture;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    picture[entry.path().lexically_relative(folder).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return picture;
}

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zf::platforms::testing
