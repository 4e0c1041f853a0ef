#include <windows.h>

#include <string>
#include <thread>

#include "core/util/process.hpp"
#include "core/util/wide_text.hpp"

namespace zf {
namespace {

// Owns one system handle. Null and INVALID_HANDLE_VALUE both count as nothing to close, because
// CreateFileW reports failure with the second.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  // For calls that store a new handle; one already held would be overwritten without being closed.
  HANDLE* out() { return &handle_; }
  void reset() {
    if (handle_ && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// Once the last write end is closed ReadFile fails, so a failure is taken as the end of the
// stream.
std::string read_all(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD count = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) text.append(buffer, count);
  return text;
}

}  // namespace

Expected<ProcessOutput, std::string> run_and_capture(const std::string& program,
                                                     const std::vector<std::string>& arguments,
                                                     std::chrono::milliseconds limit) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle out_read, out_write, err_read, err_write;
  if (!::CreatePipe(out_read.out(), out_write.out(), &inheritable, 0) ||
      !::CreatePipe(err_read.out(), err_write.out(), &inheritable, 0)) {
    return make_unexpected(windows_error_text(::GetLastError()));
  }
  // Only the child's ends are inherited.
  ::SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);
  Handle input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                             0, nullptr));
  if (input.get() == INVALID_HANDLE_VALUE) return make_unexpected(windows_error_text(::GetLastError()));

  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::wstring command_line = command_line_of(words);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  startup.hStdOutput = out_write.get();
  startup.hStdError = err_write.get();
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process)) {
    return make_unexpected(program + ": " + windows_error_text(::GetLastError()));
  }
  Handle process_handle(process.hProcess);
  Handle thread_handle(process.hThread);
  // Our copies of the child's ends go, so the reads end when the child does.
  out_write.reset();
  err_write.reset();
  input.reset();

  // Both pipes drain on threads of their own while this one waits for the
  // helper; a helper still running at the limit is ended, which closes its
  // ends of the pipes and so ends the reads.
  ProcessOutput result;
  std::thread drain_error([&err_read] { read_all(err_read.get()); });
  std::thread drain_output([&out_read, &result] { result.standard_output = read_all(out_read.get()); });
  const DWORD waited = ::WaitForSingleObject(process_handle.get(), static_cast<DWORD>(limit.count()));
  if (waited != WAIT_OBJECT_0) {
    ::TerminateProcess(process_handle.get(), 1);
    ::WaitForSingleObject(process_handle.get(), INFINITE);
  }
  drain_output.join();
  drain_error.join();
  if (waited != WAIT_OBJECT_0) {
    return make_unexpected(program + " did not end within " + std::to_string(limit.count()) + " ms and was stopped");
  }
  DWORD exit_code = 0;
  if (!::GetExitCodeProcess(process_handle.get(), &exit_code)) {
    return make_unexpected(windows_error_text(::GetLastError()));
  }
  result.exit_code = static_cast<int>(exit_code);
  return result;
}

Expected<std::filesystem::path, std::string> running_executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return make_unexpected("cannot find the running program: " + windows_error_text(::GetLastError()));
    // A path that does not fit yields the full buffer size, so only a smaller value means a
    // complete path. Otherwise the buffer doubles, from 260 to 520 and on.
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace zf
