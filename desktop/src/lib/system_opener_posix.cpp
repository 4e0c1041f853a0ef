/*
 * Starts xdg-open, found through PATH, and blocks until it ends. A failed start, a non-zero exit
 * code and an end by signal each give their own error text.
 */
#include "desktop/src/lib/system_opener.hpp"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace zf {

Expected<void, std::string> open_with_system_handler(const std::string& url) {
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, so the message is made from
  // the return value.
  const int spawned = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (spawned != 0) return make_unexpected(fmt::format("无法启动 xdg-open：{}", std::strerror(spawned)));
  int status = 0;
  // A signal can interrupt the wait with EINTR while the child still runs; waiting again also
  // keeps it from staying a zombie.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return make_unexpected(std::string(std::strerror(errno)));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status)) return make_unexpected(fmt::format("xdg-open 退出码 {}", WEXITSTATUS(status)));
  return make_unexpected(std::string("xdg-open 异常结束"));
}

}  // namespace zf
