#pragma once
// Where the launchers keep their per-user configuration on this system; one
// implementation file per system (launcher_folders_posix.cpp,
// launcher_folders_windows.cpp). Each variable counts only when it is set,
// valid Unicode and not blank.
#include <filesystem>
#include <optional>

namespace zf::platforms {

// The home folder under which Legendary keeps ".config/legendary" when no
// variable names its folder: HOME; on Windows, where Legendary expands "~" to
// the user's profile, USERPROFILE when HOME is not set.
std::optional<std::filesystem::path> legendary_home_dir();

// The folder holding Heroic's own configuration folder "heroic":
// XDG_CONFIG_HOME, else HOME/.config on Linux; APPDATA on Windows.
std::optional<std::filesystem::path> heroic_config_home();

}  // namespace zf::platforms
