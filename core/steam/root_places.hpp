#pragma once
// Where this platform's Steam installs keep their data, relative to the
// user's home folder. One implementation file per platform
// (root_places_posix.cpp, root_places_windows.cpp), chosen by the build.
#include <span>
#include <string_view>

namespace zf::steam {

// Folders under the home folder that are Steam root candidates, in search
// order, after the environment and the default install folders.
std::span<const std::string_view> home_steam_folders();

}  // namespace zf::steam
