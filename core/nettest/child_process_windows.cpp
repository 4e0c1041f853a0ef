#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/nettest/child_process.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/env.hpp"
#include "core/util/path_text.hpp"
#include "core/util/wide_text.hpp"

namespace zf::nettest {
namespace {

// Wine's own exports that translate between a Windows path and the Linux
// file behind it; the buffers come from the process heap.
template <typename From, typename To>
To* wine_path_call(const char* name, const From* path) {
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return nullptr;
  // Through void*: GetProcAddress's type says nothing of the real signature.
  const auto convert = reinterpret_cast<To* (*)(const From*)>(reinterpret_cast<void*>(::GetProcAddress(kernel, name)));
  return convert ? convert(path) : nullptr;
}

bool under_wine() {
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  return kernel && ::GetProcAddress(kernel, "wine_get_unix_file_name");
}

// The Windows path of a Linux file.
std::filesystem::path windows_path_of(const std::string& unix_path) {
  wchar_t* name = wine_path_call<char, wchar_t>("wine_get_dos_file_name", unix_path.c_str());
  if (!name) return {};
  std::filesystem::path path(name);
  ::HeapFree(::GetProcessHeap(), 0, name);
  return path;
}

// Wine starts a Linux program without a process handle, and with the Wine
// process's own standard streams: a shell started first redirects them, and
// the program is then known by its Linux pid.
void start_linux_program(const std::vector<std::string>& argv) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command_line = command_line_of(argv);
  if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process)) {
    throw std::runtime_error("could not start " + argv[0] + ": " + windows_error_text(::GetLastError()));
  }
  if (process.hThread) ::CloseHandle(process.hThread);
  if (process.hProcess) ::CloseHandle(process.hProcess);
}

std::optional<std::string> whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits up to `limit` for a file that a shell renames into place when its
// content is complete.
std::optional<std::string> wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (auto text = whole_file(path)) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

// Whether the Linux process `pid` has ended (gone, or a zombie nobody reaped).
bool linux_process_ended(std::intptr_t pid) {
  const auto stat = whole_file(windows_path_of("/proc/" + std::to_string(pid) + "/stat"));
  if (!stat) return true;
  const auto close = stat->rfind(')');
  return close == std::string::npos || close + 2 >= stat->size() || (*stat)[close + 2] == 'Z';
}

}  // namespace

std::optional<std::string> test_tools_unavailable() {
  if (!under_wine()) return "the helper programs are Linux programs; they run only under Wine";
  if (!env_var_nonblank("ZF_TEST_TOOLS_DIR")) return "ZF_TEST_TOOLS_DIR does not name the folder of the Linux helper programs";
  return std::nullopt;
}

std::string test_tool(const std::string& name) {
  return env_var_nonblank("ZF_TEST_TOOLS_DIR").value_or("") + "/" + name;
}

std::string test_tool_path(const std::filesystem::path& path) {
  char* unix_name = wine_path_call<wchar_t, char>("wine_get_unix_file_name", path.c_str());
  if (!unix_name) return path_to_utf8(path);
  std::string text(unix_name);
  ::HeapFree(::GetProcessHeap(), 0, unix_name);
  return text;
}

Expected<ProcessOutput, std::string> run_test_tool(const std::string& name, const std::vector<std::string>& arguments) {
  zf::testing::TempDir dir;
  const auto status = dir / "status";
  std::vector<std::string> argv{"/bin/sh", "-c",
                                "out=$1 status=$2; shift 2; \"$@\" >\"$out\" 2>/dev/null </dev/null; "
                                "echo $? >\"$status.part\" && mv \"$status.part\" \"$status\"",
                                "sh", test_tool_path(dir / "out"), test_tool_path(status), test_tool(name)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  try {
    start_linux_program(argv);
  } catch (const std::exception& error) {
    return make_unexpected(std::string(error.what()));
  }
  const auto code = wait_for_file(status, std::chrono::seconds(120));
  if (!code) return make_unexpected(name + " did not end within 120 s");
  ProcessOutput output;
  output.exit_code = std::atoi(code->c_str());
  output.standard_output = whole_file(dir / "out").value_or("");
  return output;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& log_file, int port) {
  zf::testing::TempDir dir;
  const auto pid_file = dir / "pid";
  std::vector<std::string> shell{"/bin/sh", "-c",
                                 "log=$1 pid=$2; shift 2; echo $$ >\"$pid.part\" && mv \"$pid.part\" \"$pid\"; "
                                 "exec \"$@\" >>\"$log\" 2>&1 </dev/null",
                                 "sh", test_tool_path(log_file), test_tool_path(pid_file)};
  shell.insert(shell.end(), argv.begin(), argv.end());
  start_linux_program(shell);
  const auto pid = wait_for_file(pid_file, std::chrono::seconds(10));
  if (!pid) throw std::runtime_error("could not start " + argv[0] + " (no process id)");
  process_ = std::atoll(pid->c_str());
  wait_until_listening(argv[0], log_file, port);
}

bool ChildProcess::ended() {
  if (!linux_process_ended(process_)) return false;
  process_ = -1;
  return true;
}

ChildProcess::~ChildProcess() {
  if (process_ <= 0) return;
  try {
    start_linux_program({"/bin/kill", "-TERM", std::to_string(process_)});
  } catch (const std::exception&) {
    return;
  }
  for (int attempt = 0; attempt < 500 && !linux_process_ended(process_); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace zf::nettest
