#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/util/child_spawn_posix.hpp"
#include "core/util/process.hpp"

namespace zf {

Expected<ProcessOutput, std::string> run_and_capture(const std::string& program,
                                                     const std::vector<std::string>& arguments,
                                                     std::chrono::milliseconds limit) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return make_unexpected(std::string(std::strerror(errno)));
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    const int error = errno;
    close(out_pipe[0]);
    close(out_pipe[1]);
    return make_unexpected(std::string(std::strerror(error)));
  }
  CleanSpawn spawn;
  posix_spawn_file_actions_adddup2(spawn.actions(), out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(spawn.actions(), err_pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(spawn.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  spawn.own_process_group();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto started = spawn.spawn(program, arguments);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (!started) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return make_unexpected(started.error());
  }
  const pid_t pid = *started;

  // Both pipes are drained together so that a chatty standard error cannot
  // block the child while we wait on standard output.
  ProcessOutput result;
  std::array<pollfd, 2> fds = {pollfd{out_pipe[0], POLLIN, 0}, pollfd{err_pipe[0], POLLIN, 0}};
  int open_count = 2;
  std::array<char, 4096> buffer;
  bool out_of_time = false;
  while (open_count > 0) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      out_of_time = true;
      break;
    }
    if (poll(fds.data(), fds.size(), static_cast<int>(std::min<std::int64_t>(left.count(), 60000))) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (auto& entry : fds) {
      if (entry.fd < 0 || entry.revents == 0) continue;
      const ssize_t count = read(entry.fd, buffer.data(), buffer.size());
      if (count > 0) {
        if (entry.fd == out_pipe[0]) result.standard_output.append(buffer.data(), static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        close(entry.fd);
        entry.fd = -1;
        --open_count;
      }
    }
  }
  for (auto& entry : fds) {
    if (entry.fd >= 0) close(entry.fd);
  }
  int status = 0;
  for (auto pause = std::chrono::milliseconds(1);;) {
    // The helper and everything it started: its group carries its id.
    if (out_of_time) kill(-pid, SIGKILL);
    const pid_t ended = waitpid(pid, &status, out_of_time ? 0 : WNOHANG);
    if (ended == pid) break;
    if (ended < 0) {
      if (errno == EINTR) continue;
      return make_unexpected(std::string(std::strerror(errno)));
    }
    // Its output closed, but it may still run (a helper that forked).
    if (std::chrono::steady_clock::now() >= deadline) {
      out_of_time = true;
      continue;
    }
    poll(nullptr, 0, static_cast<int>(pause.count()));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  if (out_of_time) {
    return make_unexpected(fmt::format("{} did not end within {} ms and was stopped", program, limit.count()));
  }
  if (!WIFEXITED(status)) return make_unexpected(program + " did not end normally");
  result.exit_code = WEXITSTATUS(status);
  return result;
}

Expected<std::filesystem::path, std::string> running_executable_path() {
  std::error_code error;
  // Linux keeps a link to the running program's file here.
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) return make_unexpected("cannot find the running program: " + error.message());
  return path;
}

}  // namespace zf
