#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/util/file.hpp"
#include "desktop/src/updater/install.hpp"

namespace zf::updater {
namespace {

std::string system_error_text(int error) { return std::strerror(error); }

// Closes the descriptor and removes the file unless released.
class PendingFile {
 public:
  PendingFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }
  void keep() { path_.clear(); }

 private:
  int fd_;
  std::string path_;
};

Expected<void, std::string> write_all(int fd, std::span<const std::uint8_t> contents) {
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_unexpected(system_error_text(errno));
    }
    written += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

Expected<void, std::string> replace_executable(const std::filesystem::path& target,
                                               std::span<const std::uint8_t> contents) {
  mode_t mode = 0755;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) return make_unexpected(fmt::format("{} is not a regular file", target.string()));
    // Keep the old permissions, and let whoever may read the program run it.
    mode = (existing.st_mode & 07777) | ((existing.st_mode & 0444) >> 2);
  } else if (errno != ENOENT) {
    return make_unexpected(fmt::format("cannot inspect {}: {}", target.string(), system_error_text(errno)));
  }

  // The new file must live in the same folder: rename is atomic only within
  // one file system.
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + target.filename().string() + ".update-XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    return make_unexpected(
        fmt::format("cannot create the new program in {}: {}", folder.string(), system_error_text(errno)));
  }
  PendingFile pending(fd, pattern);

  if (auto written = write_all(pending.fd(), contents); !written) {
    return make_unexpected(fmt::format("cannot write the new program: {}", written.error()));
  }
  if (::fchmod(pending.fd(), mode) != 0) {
    return make_unexpected(fmt::format("cannot make the new program executable: {}", system_error_text(errno)));
  }
  // The data must be on disk before the rename makes it the program.
  if (::fsync(pending.fd()) != 0 || pending.close() != 0) {
    return make_unexpected(fmt::format("cannot write the new program: {}", system_error_text(errno)));
  }
  if (::rename(pending.path().c_str(), target.c_str()) != 0) {
    return make_unexpected(
        fmt::format("cannot put the new program in place of {}: {}", target.string(), system_error_text(errno)));
  }
  pending.keep();

  // Make the rename itself durable; the update has happened either way.
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return {};
}

bool package_replaces_executable() { return true; }

bool is_package_managed(const std::filesystem::path& executable, const std::filesystem::path& package_database) {
  std::filesystem::path folder = executable.parent_path();
  if (folder.empty()) folder = ".";
  // replace_executable creates the new file beside the old one.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return true;
  // A package's file list is a few kilobytes; a much larger one is not dpkg's.
  constexpr std::uint64_t kListLimit = 16u << 20;
  auto list = read_file_limited(package_database / (std::string(kDebianPackageName) + ".list"), kListLimit);
  if (!list) return false;
  std::string_view rest = *list;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::filesystem::path listed(std::string(rest.substr(0, end)));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (listed.empty()) continue;
    std::error_code error;
    if (listed == executable || std::filesystem::equivalent(listed, executable, error)) return true;
  }
  return false;
}

Expected<void, std::string> install_package(const InstallTarget& target, std::span<const std::uint8_t> package) {
  return replace_executable(target.executable, package);
}

void remove_leftover_update_files() {
  // The package replaced the executable in place: nothing is left over.
}

}  // namespace zf::updater
