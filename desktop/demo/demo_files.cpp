#include "desktop/demo/demo_files.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <fstream>
#include <system_error>

#include "core/util/path_text.hpp"

namespace zf::demo {
namespace fs = std::filesystem;

namespace {

Expected<void, std::string> make_parent(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return make_unexpected(fmt::format("cannot create {}: {}", path_to_utf8(path.parent_path()), ec.message()));
  return {};
}

}  // namespace

Expected<void, std::string> write_demo_file(const fs::path& path, std::string_view content) {
  if (auto made = make_parent(path); !made) return made;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) return make_unexpected(fmt::format("cannot write {}", path_to_utf8(path)));
  return {};
}

Expected<void, std::string> write_demo_database(const fs::path& path, const std::string& sql) {
  if (auto made = make_parent(path); !made) return made;
  std::error_code ec;
  fs::remove(path, ec);
  sqlite3* db = nullptr;
  const std::string name = path_to_utf8(path);
  if (sqlite3_open(name.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return make_unexpected(fmt::format("cannot open {}", name));
  }
  char* message = nullptr;
  const int status = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  const std::string reason = message != nullptr ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  if (status != SQLITE_OK) return make_unexpected(fmt::format("cannot write {}: {}", name, reason));
  return {};
}

std::string sql_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace zf::demo
