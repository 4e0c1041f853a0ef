#pragma once
// Symbolic links for tests of readers that must judge a link by where it
// leads. One implementation file per system (symlink_posix.cpp,
// symlink_windows.cpp): Windows makes them only with developer mode or
// administrator rights, and Wine 8 reports success without making one.
#include <filesystem>

namespace zf::testing {

// Makes a link at `at` to `target` (relative to the link's folder or
// absolute); false where the system did not make it.
bool make_symlink(const std::filesystem::path& target, const std::filesystem::path& at);

// Whether links can be made inside `folder` (tries one and removes it).
bool can_make_symlinks(const std::filesystem::path& folder);

inline constexpr const char* kNoSymlinks =
    "symbolic links cannot be made here (Windows without developer mode, or Wine)";

}  // namespace zf::testing
