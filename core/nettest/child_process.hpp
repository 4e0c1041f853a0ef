#pragma once
// A helper program started for a test (the proxies), stopped when the object
// goes away; one implementation file per system (child_process_posix.cpp,
// child_process_windows.cpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/util/process.hpp"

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

  std::intptr_t process_ = -1;  // the helper's Linux pid (under Wine too)
};

// The tests' helper programs (tinyproxy, microsocks, minisign) are Linux
// programs. On Linux they are started by name from the search path. Under
// Wine, which can start Linux programs, they are started at their full path
// in the folder ZF_TEST_TOOLS_DIR names, and paths handed to them are
// translated to the Linux form; on Windows itself they are unavailable.

// Why the helper programs cannot run here, or none when they can. Tests that
// need one skip with it.
std::optional<std::string> test_tools_unavailable();

// How to start the helper program `name` (see above).
std::string test_tool(const std::string& name);

// `path` as a helper program takes it (see above).
std::string test_tool_path(const std::filesystem::path& path);

// Runs the helper program `name` with `arguments` to its end: its standard
// output and exit code (standard error is dropped).
Expected<ProcessOutput, std::string> run_test_tool(const std::string& name, const std::vector<std::string>& arguments);

// The whole of a (log) file, empty when it cannot be read.
std::string read_log(const std::filesystem::path& path);

}  // namespace zf::nettest
