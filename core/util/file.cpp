#include "core/util/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace zf {

Expected<std::string, FileError> read_file_limited(const std::filesystem::path& path, std::uint64_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return make_unexpected(FileError{std::strerror(errno)});
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    FileError error{std::strerror(errno)};
    ::close(fd);
    return make_unexpected(error);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return make_unexpected(FileError{"Is a directory"});
  }
  if (static_cast<std::uint64_t>(info.st_size) > limit) {
    ::close(fd);
    return make_unexpected(FileError{"file too large"});
  }
  std::string data;
  data.resize(static_cast<size_t>(info.st_size));
  size_t filled = 0;
  for (;;) {
    if (filled == data.size()) {
      // The whole expected length is in. Probe with a small buffer instead of
      // growing the string, so an unchanged file costs one more read call and
      // no copy; a file that grew since fstat keeps being read in steps.
      char probe[4096];
      const ssize_t n = ::read(fd, probe, sizeof probe);
      if (n < 0) {
        if (errno == EINTR) continue;
        FileError error{std::strerror(errno)};
        ::close(fd);
        return make_unexpected(error);
      }
      if (n == 0) break;
      if (data.size() + static_cast<size_t>(n) > limit) {
        ::close(fd);
        return make_unexpected(FileError{"file too large"});
      }
      data.append(probe, static_cast<size_t>(n));
      filled = data.size();
      data.resize(std::min<std::uint64_t>(limit, data.size() + 65536));
      continue;
    }
    const ssize_t n = ::read(fd, data.data() + filled, data.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      FileError error{std::strerror(errno)};
      ::close(fd);
      return make_unexpected(error);
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  ::close(fd);
  data.resize(filled);
  return data;
}

Expected<std::string, FileError> read_file(const std::filesystem::path& path) {
  return read_file_limited(path, UINT64_MAX);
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
