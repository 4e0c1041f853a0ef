#pragma once
// A small file that only the current user may read: where a second start of
// the browser mode finds the running one (browser_instance.hpp). One
// implementation file per system (private_file_posix.cpp,
// private_file_windows.cpp).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/result.hpp"

namespace zf {

// The per-user folder for the files of running instances: on Linux
// $XDG_RUNTIME_DIR/zenfold (a folder only the user can enter, emptied at
// log-out), else $XDG_STATE_HOME/zenfold or ~/.local/state/zenfold; on
// Windows %LOCALAPPDATA%\Zenfold. Fails when none of these is known.
Expected<std::filesystem::path, std::string> private_state_dir();

// Writes `text` to `path` as a file that only the current user can read or
// write (mode 0600 on POSIX systems; on Windows an access list naming only
// the user), creating the folder when missing (mode 0700 on POSIX). The file
// is written beside and renamed over `path`, so that a reader sees the old
// text or the whole new one.
Expected<void, std::string> write_private_file(const std::filesystem::path& path, std::string_view text);

// The file's text when it exists, is a regular file, belongs to the current
// user and (on POSIX systems) nobody else may read or write it; none
// otherwise, so that a file someone else planted is never believed.
std::optional<std::string> read_private_file(const std::filesystem::path& path);

}  // namespace zf
