#include <windows.h>

#include <stdexcept>

#include "core/nettest/child_process.hpp"
#include "core/util/env.hpp"
#include "core/util/path_text.hpp"
#include "core/util/wide_text.hpp"

namespace zf::nettest {
namespace {

HANDLE native(std::intptr_t process) { return reinterpret_cast<HANDLE>(process); }

// Wine's own export that names the Linux file behind a Windows path; the
// buffer comes from the process heap.
using UnixFileName = char* (*)(const wchar_t*);
UnixFileName wine_unix_file_name() {
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return nullptr;
  // Through void*: GetProcAddress's type says nothing of the real signature.
  return reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")));
}

}  // namespace

std::optional<std::string> test_tools_unavailable() {
  if (!wine_unix_file_name()) return "the helper programs are Linux programs; they run only under Wine";
  if (!env_var_nonblank("ZF_TEST_TOOLS_DIR")) return "ZF_TEST_TOOLS_DIR does not name the folder of the Linux helper programs";
  return std::nullopt;
}

std::string test_tool(const std::string& name) {
  return env_var_nonblank("ZF_TEST_TOOLS_DIR").value_or("") + "/" + name;
}

std::string test_tool_path(const std::filesystem::path& path) {
  const auto convert = wine_unix_file_name();
  if (!convert) return path_to_utf8(path);
  char* unix_name = convert(path.c_str());
  if (!unix_name) return path_to_utf8(path);
  std::string text(unix_name);
  ::HeapFree(::GetProcessHeap(), 0, unix_name);
  return text;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& log_file, int port) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE log = ::CreateFileW(log_file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open the log of " + argv[0]);
  const HANDLE input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                     OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = log;
  startup.hStdError = log;
  PROCESS_INFORMATION process{};
  std::wstring command_line = command_line_of(argv);
  const bool started = ::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &startup, &process);
  const DWORD error = started ? ERROR_SUCCESS : ::GetLastError();
  ::CloseHandle(log);
  if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
  if (!started) throw std::runtime_error("could not start " + argv[0] + ": " + windows_error_text(error));
  ::CloseHandle(process.hThread);
  process_ = reinterpret_cast<std::intptr_t>(process.hProcess);
  wait_until_listening(argv[0], log_file, port);
}

bool ChildProcess::ended() {
  if (::WaitForSingleObject(native(process_), 0) != WAIT_OBJECT_0) return false;
  ::CloseHandle(native(process_));
  process_ = -1;
  return true;
}

ChildProcess::~ChildProcess() {
  if (process_ == -1) return;
  ::TerminateProcess(native(process_), 1);
  ::WaitForSingleObject(native(process_), INFINITE);
  ::CloseHandle(native(process_));
}

}  // namespace zf::nettest
