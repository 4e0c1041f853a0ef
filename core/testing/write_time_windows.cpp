/*
 * Converts the time to a FILETIME, opens the path by handle and sets only its last-write time,
 * turning Win32 errors into filesystem_error.
 */
#include <windows.h>

#include <chrono>
#include <system_error>

#include "core/testing/write_time.hpp"

namespace zf::testing {

// Through a handle of our own: a folder opens only with
// FILE_FLAG_BACKUP_SEMANTICS, which the standard library does not pass.
void set_write_time(const std::filesystem::path& path, std::filesystem::file_time_type time) {
  using namespace std::chrono;
  // FILETIME counts 100 ns steps from 1601-01-01, 11644473600 s before 1970.
  const auto since_1970 = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(
      file_clock::to_sys(time).time_since_epoch());
  // The Unix epoch itself becomes 116444736000000000 ticks.
  const auto ticks = static_cast<std::uint64_t>(since_1970.count() + 11644473600ll * 10'000'000);
  // Low half first: the cast drops the upper 32 bits, the shift keeps them.
  const FILETIME stamp{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // Asks only for the right to write attributes and shares everything, so other open handles get
  // in the way less.
  const HANDLE handle = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw std::filesystem::filesystem_error("cannot open to set its time", path,
                                            std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
  }
  // The null pointers leave the creation and access times as they are.
  const BOOL set = ::SetFileTime(handle, nullptr, nullptr, &stamp);
  // Saved before CloseHandle, which may overwrite the thread's last error.
  const DWORD error = ::GetLastError();
  ::CloseHandle(handle);
  if (!set) {
    throw std::filesystem::filesystem_error("cannot set file time", path,
                                            std::error_code(static_cast<int>(error), std::system_category()));
  }
}

}  // namespace zf::testing
