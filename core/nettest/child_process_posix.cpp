#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "core/nettest/child_process.hpp"

extern char** environ;

namespace zf::nettest {

std::optional<std::string> test_tools_unavailable() { return std::nullopt; }

std::string test_tool(const std::string& name) { return name; }

std::string test_tool_path(const std::filesystem::path& path) { return path.string(); }

Expected<ProcessOutput, std::string> run_test_tool(const std::string& name, const std::vector<std::string>& arguments) {
  // Signing and key tools under a loaded machine: far beyond a helper's limit.
  return run_and_capture(test_tool(name), arguments, std::chrono::minutes(2));
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& log_file, int port) {
  std::vector<char*> args;
  std::vector<std::string> copies = argv;
  for (auto& arg : copies) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("could not start " + argv[0]);
  process_ = pid;
  wait_until_listening(argv[0], log_file, port);
}

bool ChildProcess::ended() {
  int status = 0;
  if (waitpid(static_cast<pid_t>(process_), &status, WNOHANG) != process_) return false;
  process_ = -1;
  return true;
}

ChildProcess::~ChildProcess() {
  if (process_ <= 0) return;
  const auto pid = static_cast<pid_t>(process_);
  kill(pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace zf::nettest
