#pragma once
// The system's side of reading files: what kind of file a path names, and a
// file opened for reading. One implementation file per system
// (read_only_file_posix.cpp, read_only_file_windows.cpp); the readers above
// (file.hpp, the app-information reader) decide what to read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/util/result.hpp"

namespace zf {

enum class FileKind { Regular, Directory, Other };

// The kind of file at `path`, links followed, found without opening it (a
// named pipe or a device can block or act when opened). Fails with the
// system's description when the path cannot be inspected (missing, no
// access).
Expected<FileKind, std::string> file_kind_at(const std::filesystem::path& path);

// A file opened for reading, closed when the object goes. Opening never
// waits: a named pipe swapped in after file_kind_at is opened without
// blocking and shows up as FileKind::Other in kind().
class ReadOnlyFile {
 public:
  // Fails with the system's description.
  static Expected<ReadOnlyFile, std::string> open(const std::filesystem::path& path);

  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // What was opened, and its length at that moment (0 unless Regular).
  FileKind kind() const { return kind_; }
  std::uint64_t size() const { return size_; }

  // Reads up to `room` bytes from the current position; 0 at the end of the
  // file.
  Expected<std::size_t, std::string> read_some(char* into, std::size_t room);

  // Reads up to `length` bytes at `offset`, fewer only where the file ends.
  // Does not use the current position; safe to call from several threads.
  Expected<std::size_t, std::string> read_at(std::uint64_t offset, char* into, std::size_t length) const;

  // Tells the system that the file will be read from start to end.
  void expect_sequential_reading() const;

 private:
  explicit ReadOnlyFile(std::intptr_t handle) : handle_(handle) {}
  void close();

  std::intptr_t handle_;  // a descriptor on Linux, a HANDLE on Windows
  FileKind kind_ = FileKind::Other;
  std::uint64_t size_ = 0;
};

}  // namespace zf
