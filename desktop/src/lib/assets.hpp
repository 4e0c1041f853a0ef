#pragma once
#include <filesystem>
#include <optional>

namespace zf {

// The folder of data files shipped with the program:
//   1. ZF_ASSETS_DIR when set, valid Unicode and not blank (returned as is,
//      without checking that it exists);
//   2. the installation's resource folder: "<prefix>/share/zenfold/assets",
//      where <prefix> is the parent of the executable's "bin" folder;
//   3. "assets" beside the executable.
// None when no step finds a folder. Errors only move on to the next step.
std::optional<std::filesystem::path> find_assets_dir();

// The running executable's path, when the system can tell.
std::optional<std::filesystem::path> current_executable_path();

}  // namespace zf
