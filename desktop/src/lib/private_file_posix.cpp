#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "core/util/env.hpp"
#include "desktop/src/lib/private_file.hpp"

namespace zf {
namespace {

std::string errno_text(std::string_view what, const std::filesystem::path& path) {
  return fmt::format("{} {}: {}", what, path.string(), std::strerror(errno));
}

// An absolute path from the environment, or none.
std::optional<std::filesystem::path> absolute_env_dir(const char* name) {
  auto value = env_var_nonblank(name);
  if (!value || !value->starts_with('/')) return std::nullopt;
  return std::filesystem::path(*value);
}

// Makes `dir` (mode 0700) when missing; an existing one must be a folder of
// this user that others cannot write to.
Expected<void, std::string> ensure_private_dir(const std::filesystem::path& dir) {
  std::error_code ignored;
  std::filesystem::create_directories(dir.parent_path(), ignored);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return make_unexpected(errno_text("cannot create", dir));
  struct stat info {};
  if (::lstat(dir.c_str(), &info) != 0) return make_unexpected(errno_text("cannot inspect", dir));
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
    return make_unexpected(fmt::format("{} is not a private folder of this user", dir.string()));
  }
  return {};
}

}  // namespace

Expected<std::filesystem::path, std::string> private_state_dir() {
  if (auto runtime = absolute_env_dir("XDG_RUNTIME_DIR")) return *runtime / "zenfold";
  if (auto state = absolute_env_dir("XDG_STATE_HOME")) return *state / "zenfold";
  if (auto home = absolute_env_dir("HOME")) return *home / ".local" / "state" / "zenfold";
  return make_unexpected(std::string("neither XDG_RUNTIME_DIR, XDG_STATE_HOME nor HOME is set"));
}

Expected<std::filesystem::path, std::string> program_data_dir() {
  if (auto config = absolute_env_dir("XDG_CONFIG_HOME")) return *config / "zenfold";
  if (auto home = absolute_env_dir("HOME")) return *home / ".config" / "zenfold";
  return make_unexpected(std::string("neither XDG_CONFIG_HOME nor HOME is set"));
}

Expected<std::filesystem::path, std::string> lasting_state_dir() {
  if (auto state = absolute_env_dir("XDG_STATE_HOME")) return *state / "zenfold";
  if (auto home = absolute_env_dir("HOME")) return *home / ".local" / "state" / "zenfold";
  return make_unexpected(std::string("neither XDG_STATE_HOME nor HOME is set"));
}

Expected<void, std::string> write_private_file(const std::filesystem::path& path, std::string_view text) {
  if (auto dir = ensure_private_dir(path.parent_path()); !dir) return dir;
  std::filesystem::path temporary = path;
  temporary += fmt::format(".{}.tmp", ::getpid());
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return make_unexpected(errno_text("cannot create", temporary));
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool complete = written == text.size();
  if (::close(fd) != 0 || !complete) {
    ::unlink(temporary.c_str());
    return make_unexpected(errno_text("cannot write", temporary));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string failure = errno_text("cannot replace", path);
    ::unlink(temporary.c_str());
    return make_unexpected(failure);
  }
  return {};
}

std::optional<std::string> read_private_file(const std::filesystem::path& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0 &&
      static_cast<std::size_t>(info.st_size) <= limit) {
    std::string buffer(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    buffer.resize(done);
    text = std::move(buffer);
  }
  ::close(fd);
  return text;
}

PrivateLock::~PrivateLock() {
  if (handle_ != kNone) ::close(static_cast<int>(handle_));
}

Expected<PrivateLock, std::string> lock_private_file(const std::filesystem::path& path, std::chrono::milliseconds wait) {
  if (auto dir = ensure_private_dir(path.parent_path()); !dir) return make_unexpected(dir.error());
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return make_unexpected(errno_text("cannot open", path));
  PrivateLock lock(fd);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return make_unexpected(errno_text("cannot lock", path));
    if (std::chrono::steady_clock::now() >= deadline) {
      return make_unexpected(fmt::format("{} stays locked by another process", path.string()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return lock;
}

}  // namespace zf
