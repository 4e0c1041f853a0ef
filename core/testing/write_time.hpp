#pragma once
// Sets the last-write time of a file or a folder, for tests that order files
// by age. One implementation file per system (write_time_posix.cpp,
// write_time_windows.cpp): the standard library of the Windows toolchain
// cannot set the time of a folder.
#include <filesystem>

namespace zf::testing {

// Throws std::filesystem::filesystem_error on failure, as the standard call.
void set_write_time(const std::filesystem::path& path, std::filesystem::file_time_type time);

}  // namespace zf::testing
