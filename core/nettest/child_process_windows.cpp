#include <windows.h>

#include <stdexcept>

#include "core/nettest/child_process.hpp"
#include "core/util/wide_text.hpp"

namespace zf::nettest {
namespace {

HANDLE native(std::intptr_t process) { return reinterpret_cast<HANDLE>(process); }

}  // namespace

std::optional<std::string> proxies_unavailable() {
  return "tinyproxy and microsocks are Linux programs; the Windows build has no proxy to test against";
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
