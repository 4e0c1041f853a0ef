#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/util/result.hpp"

namespace zf {

struct FileError {
  std::string message;     // the operating system's description, or why the file was left out
  bool left_out = false;   // not a regular file, or over its cap (see read_file_limited)
};

// The largest file of each kind that is read, generous for what the clients
// really write; a larger file is left out as if it were unreadable.
inline constexpr std::uint64_t kMebibyte = 1ull << 20;
// Text KeyValues (library folders, manifests, login users, local settings
// with years of per-app entries).
inline constexpr std::uint64_t kKeyValuesFileCap = 256 * kMebibyte;
// The app-information cache (hundreds of MB on large accounts).
inline constexpr std::uint64_t kAppInfoFileCap = 4096 * kMebibyte;
// JSON documents: collections, library-export files, the Xbox catalogue.
inline constexpr std::uint64_t kJsonFileCap = 256 * kMebibyte;
// Extra trusted certificates.
inline constexpr std::uint64_t kCertificateFileCap = 16 * kMebibyte;
// How many entries a reader takes from one folder listing.
inline constexpr std::size_t kFolderEntryCap = 10'000;

// The FileError messages of a file left out.
inline constexpr const char* kNotRegularFile = "不是普通文件";
std::string over_cap_text(std::uint64_t cap);  // "超过 {} 字节上限"

// Reads a whole file only when it is a regular file (after following links)
// of at most `limit` bytes. Anything else (a named pipe, a device, a socket,
// a folder) is refused without being opened for reading in a way that could
// block; such a file, and one over the limit, is also reported through
// note_skipped_file (skipped_files.hpp). The file is opened once and read
// into a buffer sized from its length.
Expected<std::string, FileError> read_file_limited(const std::filesystem::path& path, std::uint64_t limit);

// read_file_limited with kKeyValuesFileCap.
Expected<std::string, FileError> read_file(const std::filesystem::path& path);

// Whether `path` may be opened by a reader: a missing file gives false
// silently; an existing one that is not a regular file gives false and is
// reported through note_skipped_file.
bool is_readable_regular_file(const std::filesystem::path& path);

// True for an existing regular file (links followed); errors count as false.
bool is_regular_file_at(const std::filesystem::path& path);
// True for an existing folder (links followed); errors count as false.
bool is_directory_at(const std::filesystem::path& path);

}  // namespace zf
