#pragma once
// Writing one file of the demo machine: a text or binary file, or a SQLite
// database made from SQL text. Folders are created as needed; a failure is a
// message naming the path.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/util/result.hpp"

namespace zf::demo {

Expected<void, std::string> write_demo_file(const std::filesystem::path& path, std::string_view content);

// A fresh database at `path` made by running `sql`, in the rollback-journal
// mode so that the one file holds it all.
Expected<void, std::string> write_demo_database(const std::filesystem::path& path, const std::string& sql);

// SQL text of a quoted literal.
std::string sql_quoted(std::string_view text);

}  // namespace zf::demo
