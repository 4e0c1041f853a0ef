#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/util/result.hpp"

namespace zf {

struct FileError {
  std::string message;  // the operating system's description
};

// Reads a whole file into memory. The file is opened once and read into a
// buffer sized from its length.
Expected<std::string, FileError> read_file(const std::filesystem::path& path);

// Reads a whole file only when it is at most `limit` bytes long; a longer file
// is an error whose message says so.
Expected<std::string, FileError> read_file_limited(const std::filesystem::path& path, std::uint64_t limit);

// True for an existing regular file (links followed); errors count as false.
bool is_regular_file_at(const std::filesystem::path& path);
// True for an existing folder (links followed); errors count as false.
bool is_directory_at(const std::filesystem::path& path);

}  // namespace zf
