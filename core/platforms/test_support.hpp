#pragma once
// Helpers for the platform tests: environment variables set for one scope and
// throw-away folders. Header-only so that only tests include it.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/nettest/scoped_env.hpp"
#include "core/testing/temp_dir.hpp"

namespace zf::platforms::testing {

using ScopedEnv = nettest::ScopedEnv;

// A fresh folder (zf::testing::TempDir) with verbs that fill it.
class TempDir : public zf::testing::TempDir {
 public:
  // Writes `content` to `relative` (folders created as needed) and returns the
  // full path.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view content) const {
    const auto full = path() / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return full;
  }

  std::filesystem::path copy_in(const std::filesystem::path& from, const std::filesystem::path& relative) const {
    const auto full = path() / relative;
    std::filesystem::create_directories(full.parent_path());
    std::filesystem::copy_file(from, full, std::filesystem::copy_options::overwrite_existing);
    return full;
  }
};

// A JSON text padded with blanks to exactly `size` bytes (the text must be
// shorter).
inline std::string padded_json(std::string_view json, std::size_t size) {
  std::string text(json);
  text.append(size - text.size(), ' ');
  return text;
}

}  // namespace zf::platforms::testing
