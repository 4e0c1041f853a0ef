#pragma once
// A helper program started for a test (the proxies), stopped when the object
// goes away; one implementation file per system (child_process_posix.cpp,
// child_process_windows.cpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zf::nettest {

// Starts `argv` with standard output and error appended to `log_file`;
// waits until 127.0.0.1:`port` accepts connections (or throws).
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& log_file, int port);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

 private:
  // Waits for the port; throws when the program ends first or never listens.
  void wait_until_listening(const std::string& program, const std::filesystem::path& log_file, int port);
  // Whether the program has ended (it is then forgotten).
  bool ended();

  std::intptr_t process_ = -1;  // a pid on Linux, a process HANDLE on Windows
};

// Why the test proxies (tinyproxy, microsocks: Linux programs) cannot run
// on this system, or none when they can. Tests that need one skip with it.
std::optional<std::string> proxies_unavailable();

// The whole of a (log) file, empty when it cannot be read.
std::string read_log(const std::filesystem::path& path);

}  // namespace zf::nettest
