#pragma once
// A path as the Steam client writes it into a KeyValues text file: UTF-8,
// each backslash doubled (a single one would start an escape), so a Windows
// path like C:\Games reads back unchanged.
#include <filesystem>
#include <string>

#include "core/util/path_text.hpp"

namespace zf::testing {

inline std::string vdf_path_text(const std::filesystem::path& path) {
  std::string out;
  for (const char c : path_to_utf8(path)) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace zf::testing
