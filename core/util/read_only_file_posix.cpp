#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/util/read_only_file.hpp"

namespace zf {
namespace {

constexpr std::intptr_t kClosed = -1;

std::string last_error() { return std::strerror(errno); }

FileKind kind_of(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return FileKind::Regular;
  if (S_ISDIR(info.st_mode)) return FileKind::Directory;
  return FileKind::Other;
}

}  // namespace

Expected<FileKind, std::string> file_kind_at(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return make_unexpected(last_error());
  return kind_of(info);
}

Expected<ReadOnlyFile, std::string> ReadOnlyFile::open(const std::filesystem::path& path) {
  // Non-blocking, so that a named pipe cannot hold the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return make_unexpected(last_error());
  ReadOnlyFile file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return make_unexpected(last_error());
  file.kind_ = kind_of(info);
  if (file.kind_ == FileKind::Regular) file.size_ = static_cast<std::uint64_t>(info.st_size);
  return file;
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)), kind_(other.kind_), size_(other.size_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, kClosed);
    kind_ = other.kind_;
    size_ = other.size_;
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() { close(); }

void ReadOnlyFile::close() {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
  handle_ = kClosed;
}

Expected<std::size_t, std::string> ReadOnlyFile::read_some(char* into, std::size_t room) {
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), into, room);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return make_unexpected(last_error());
  }
}

Expected<std::size_t, std::string> ReadOnlyFile::read_at(std::uint64_t offset, char* into, std::size_t length) const {
  std::size_t filled = 0;
  while (filled < length) {
    const ssize_t got =
        ::pread(static_cast<int>(handle_), into + filled, length - filled, static_cast<off_t>(offset + filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return make_unexpected(last_error());
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

void ReadOnlyFile::expect_sequential_reading() const {
#ifdef POSIX_FADV_SEQUENTIAL
  // Doubles the read-ahead when the file is not in the page cache.
  ::posix_fadvise(static_cast<int>(handle_), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

}  // namespace zf
