#pragma once
// How this platform's file systems compare names. One implementation file per
// platform (file_names_posix.cpp, file_names_windows.cpp), chosen by the build.

namespace zf {

// True where names that differ only in letter case name the same file
// (Windows), false where they name different files (Linux).
bool file_names_ignore_case();

}  // namespace zf
