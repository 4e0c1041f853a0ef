#pragma once
// A named pipe (FIFO) in a folder, for tests of readers that must not block
// on one. One implementation file per system (named_pipe_posix.cpp,
// named_pipe_windows.cpp).
#include <filesystem>

namespace zf::testing {

// Makes a FIFO at `path`; false where the system has no such thing inside a
// folder (Windows keeps its named pipes apart from the file system).
bool make_named_pipe(const std::filesystem::path& path);

}  // namespace zf::testing
