#pragma once
// A small file that only the current user may read: where a second start of
// the browser mode finds the running one (browser_instance.hpp), and the
// settings file (settings_file.hpp). One implementation file per system
// (private_file_posix.cpp, private_file_windows.cpp).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/util/result.hpp"

namespace zf {

// The per-user folder for the files of running instances: on Linux
// $XDG_RUNTIME_DIR/zenfold (a folder only the user can enter, emptied at
// log-out), else $XDG_STATE_HOME/zenfold or ~/.local/state/zenfold; on
// Windows %LOCALAPPDATA%\Zenfold. Fails when none of these is known.
Expected<std::filesystem::path, std::string> private_state_dir();

// The per-user folder for what outlives a session (the browser mode's
// port): $XDG_STATE_HOME/zenfold or ~/.local/state/zenfold on Linux,
// %LOCALAPPDATA%\Zenfold on Windows. Fails when neither is known.
Expected<std::filesystem::path, std::string> lasting_state_dir();

// The program's own per-user data folder, where the settings file lives:
// $XDG_CONFIG_HOME/zenfold, else ~/.config/zenfold on Linux;
// %LOCALAPPDATA%\com.zenfold.desktop on Windows. Fails when none is known.
Expected<std::filesystem::path, std::string> program_data_dir();

// What read_private_file reads at most unless told otherwise.
inline constexpr std::size_t kPrivateFileLimit = 64 * 1024;

// Writes `text` to `path` as a file that only the current user can read or
// write (mode 0600 on POSIX systems; on Windows an access list naming only
// the user), creating the folder when missing (mode 0700 on POSIX). The file
// is written beside and renamed over `path`, so that a reader sees the old
// text or the whole new one.
Expected<void, std::string> write_private_file(const std::filesystem::path& path, std::string_view text);

// The file's text when it exists, is a regular file of at most `limit`
// bytes, belongs to the current user and (on POSIX systems) nobody else may
// read or write it; none otherwise, so that a file someone else planted is
// never believed.
std::optional<std::string> read_private_file(const std::filesystem::path& path,
                                             std::size_t limit = kPrivateFileLimit);

// An exclusive lock on a file of the private folder, held until the object
// is destroyed; the system drops it when the process ends, however it ends.
class PrivateLock {
 public:
  PrivateLock(PrivateLock&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
  PrivateLock& operator=(PrivateLock&&) = delete;
  PrivateLock(const PrivateLock&) = delete;
  ~PrivateLock();

 private:
  friend Expected<PrivateLock, std::string> lock_private_file(const std::filesystem::path&, std::chrono::milliseconds);
  static constexpr std::intptr_t kNone = -1;
  explicit PrivateLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;  // a descriptor, or a HANDLE on Windows
};

// Takes the lock of `path` (created owner-only when missing, the folder as
// for write_private_file), waiting at most `wait` while another process
// holds it. Fails with a readable text.
Expected<PrivateLock, std::string> lock_private_file(const std::filesystem::path& path, std::chrono::milliseconds wait);

}  // namespace zf
