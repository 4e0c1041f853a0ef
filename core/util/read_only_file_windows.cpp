#include <windows.h>

#include <algorithm>

#include "core/util/read_only_file.hpp"
#include "core/util/wide_text.hpp"

namespace zf {
namespace {

HANDLE native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::string last_error() { return windows_error_text(::GetLastError()); }

// ReadFile takes at most a DWORD per call.
DWORD chunk(std::size_t length) { return static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30)); }

// A path in the Win32 device namespace ("\\.\pipe\name", "\\.\COM1"; not
// "\\.\C:\...", which is a file on drive C:) names a pipe or a device, never
// a file in a folder. Windows does not answer the same for such paths (Wine
// refuses them with ERROR_BAD_DEV_TYPE), so they are told apart by their
// spelling, without asking the system.
bool in_device_namespace(const std::wstring& path) {
  const auto slash = [&](std::size_t i) { return path[i] == L'\\' || path[i] == L'/'; };
  if (path.size() < 5 || !slash(0) || !slash(1) || path[2] != L'.' || !slash(3)) return false;
  const bool drive = path.size() >= 6 && path[5] == L':';
  return !drive;
}

}  // namespace

Expected<FileKind, std::string> file_kind_at(const std::filesystem::path& path) {
  if (in_device_namespace(path.native())) return FileKind::Other;
  // The attributes come from the folder entry; nothing is opened.
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info)) return make_unexpected(last_error());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::Directory;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return FileKind::Other;
  return FileKind::Regular;
}

Expected<ReadOnlyFile, std::string> ReadOnlyFile::open(const std::filesystem::path& path) {
  // Other programs may go on writing, renaming or deleting the file (the
  // Steam client rewrites its files while it runs).
  const HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return make_unexpected(last_error());
  ReadOnlyFile file(reinterpret_cast<std::intptr_t>(handle));
  if (::GetFileType(handle) != FILE_TYPE_DISK) return file;  // a pipe, a console, a device
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return make_unexpected(last_error());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    file.kind_ = FileKind::Directory;
    return file;
  }
  file.kind_ = FileKind::Regular;
  file.size_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return file;
}

void ReadOnlyFile::close() {
  if (handle_ != kClosed) ::CloseHandle(native(handle_));
  handle_ = kClosed;
}

Expected<std::size_t, std::string> ReadOnlyFile::read_some(char* into, std::size_t room) {
  DWORD got = 0;
  if (!::ReadFile(native(handle_), into, chunk(room), &got, nullptr)) {
    if (::GetLastError() == ERROR_BROKEN_PIPE || ::GetLastError() == ERROR_HANDLE_EOF) return 0;
    return make_unexpected(last_error());
  }
  return got;
}

// A positional read through OVERLAPPED on a handle opened for synchronous
// use: each call names its own offset, so calls from several threads do not
// disturb each other (only the unused file position moves).
Expected<std::size_t, std::string> ReadOnlyFile::read_at(std::uint64_t offset, char* into, std::size_t length) const {
  std::size_t filled = 0;
  while (filled < length) {
    const std::uint64_t at = offset + filled;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    if (!::ReadFile(native(handle_), into + filled, chunk(length - filled), &got, &position)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return make_unexpected(last_error());
    }
    if (got == 0) break;
    filled += got;
  }
  return filled;
}

// Windows' cache manager notices sequential reading by itself; there is
// nothing to tell it once the file is open.
void ReadOnlyFile::expect_sequential_reading() const {}

}  // namespace zf
