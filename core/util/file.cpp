#include "core/util/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/util/skipped_files.hpp"

namespace zf {

namespace {

// An open file descriptor, closed when it goes.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

  // One read() of up to `room` bytes, repeated when a signal interrupts it;
  // 0 at the end of the file.
  Expected<size_t, FileError> read_some(char* into, size_t room) const {
    for (;;) {
      const ssize_t n = ::read(fd_, into, room);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) return make_unexpected(FileError{std::strerror(errno)});
    }
  }

 private:
  int fd_;
};

FileError last_error() { return FileError{std::strerror(errno)}; }

FileError left_out(const std::filesystem::path& path, std::string reason) {
  note_skipped_file(path, reason);
  return FileError{std::move(reason), true};
}

}  // namespace

std::string over_cap_text(std::uint64_t cap) { return fmt::format("超过 {} 字节上限", cap); }

bool is_readable_regular_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  if (S_ISREG(info.st_mode)) return true;
  if (!S_ISDIR(info.st_mode)) note_skipped_file(path, kNotRegularFile);
  return false;
}

Expected<std::string, FileError> read_file_limited(const std::filesystem::path& path, std::uint64_t limit) {
  // Looked at before opening: opening a device can have effects of its own.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return make_unexpected(last_error());
  if (S_ISDIR(info.st_mode)) return make_unexpected(FileError{"Is a directory"});
  if (!S_ISREG(info.st_mode)) return make_unexpected(left_out(path, kNotRegularFile));
  // Non-blocking, so that a file swapped for a named pipe since the check
  // cannot hold the open; the second check sees what was really opened.
  const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.fd() < 0) return make_unexpected(last_error());
  if (::fstat(file.fd(), &info) != 0) return make_unexpected(last_error());
  if (!S_ISREG(info.st_mode)) return make_unexpected(left_out(path, kNotRegularFile));
  if (static_cast<std::uint64_t>(info.st_size) > limit) return make_unexpected(left_out(path, over_cap_text(limit)));
  std::string data;
  data.resize(static_cast<size_t>(info.st_size));
  size_t filled = 0;
  for (;;) {
    if (filled == data.size()) {
      // The whole expected length is in. Probe with a small buffer instead of
      // growing the string, so an unchanged file costs one more read call and
      // no copy; a file that grew since fstat keeps being read in steps.
      char probe[4096];
      const auto n = file.read_some(probe, sizeof probe);
      if (!n) return make_unexpected(n.error());
      if (*n == 0) break;
      if (data.size() + *n > limit) return make_unexpected(left_out(path, over_cap_text(limit)));
      data.append(probe, *n);
      filled = data.size();
      data.resize(std::min<std::uint64_t>(limit, data.size() + 65536));
      continue;
    }
    const auto n = file.read_some(data.data() + filled, data.size() - filled);
    if (!n) return make_unexpected(n.error());
    if (*n == 0) break;
    filled += *n;
  }
  data.resize(filled);
  return data;
}

Expected<std::string, FileError> read_file(const std::filesystem::path& path) {
  return read_file_limited(path, kKeyValuesFileCap);
}

bool is_regular_file_at(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool is_directory_at(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace zf
