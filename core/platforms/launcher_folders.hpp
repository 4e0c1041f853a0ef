#pragma once
// Where the launchers keep their per-user configuration on this system; one
// implementation file per system (launcher_folders_posix.cpp,
// launcher_folders_windows.cpp). Each variable counts only when it is set,
// valid Unicode and not blank. On Linux, ZF_LAUNCHERS_HOME stands in for
// HOME in the Lutris, itch and Heroic folders below, and XDG_DATA_HOME and
// XDG_CONFIG_HOME are then not read (the demo machine points only the
// launcher discovery at its own folders, not Zenfold's settings); it also
// gives the Windows launchers' folders their stand-ins (see
// program_data_dir()).
#include <filesystem>
#include <optional>
#include <vector>

namespace zf::platforms {

// The home folder under which Legendary keeps ".config/legendary" when no
// variable names its folder: HOME; on Windows, where Legendary expands "~" to
// the user's profile, USERPROFILE when HOME is not set.
std::optional<std::filesystem::path> legendary_home_dir();

// The folder holding Heroic's own configuration folder "heroic":
// XDG_CONFIG_HOME, else HOME/.config on Linux; APPDATA on Windows.
std::optional<std::filesystem::path> heroic_config_home();

// The folders where a launcher may keep its data on this system, in the
// order they are read: the native install first, then Flatpak's sandbox,
// then Snap's two folders of the launcher's snap: its home
// "HOME/snap/<snap>/current" (SNAP_USER_DATA of the revision in use; the XDG
// folders are ".config" and ".local/share" below it), then
// "HOME/snap/<snap>/common" (SNAP_USER_COMMON, which some snaps make their
// home). None of these exist on Windows unless noted. Only folders whose
// variables are set are listed; whether they exist is the reader's question.
//
// Lutris: XDG_DATA_HOME (else HOME/.local/share) + "lutris", then
// HOME/.var/app/net.lutris.Lutris/data/lutris, then the snap "lutris"'s
// .local/share/lutris. None on Windows.
std::vector<std::filesystem::path> lutris_data_dirs();
// The itch app: XDG_CONFIG_HOME (else HOME/.config) + "itch", then
// HOME/.var/app/io.itch.itch/config/itch, then the snap "itch"'s
// .config/itch; APPDATA/itch on Windows.
std::vector<std::filesystem::path> itch_config_dirs();
// Heroic: heroic_config_home() + "heroic", then
// HOME/.var/app/com.heroicgameslauncher.hgl/config/heroic, then the snap
// "heroic"'s .config/heroic (Linux); APPDATA/heroic on Windows.
std::vector<std::filesystem::path> heroic_config_dirs();

// The Windows-only launchers' folders below. On Linux there are none, except
// that with ZF_LAUNCHERS_HOME set (the demo machine) folders below it stand
// in for them, each only when it exists: "ProgramData", "AppData/Local" and
// every folder of "drives" (one per drive root).
//
// The machine-wide program data folder (ProgramData) on Windows, where GOG
// Galaxy and Battle.net keep their records.
std::optional<std::filesystem::path> program_data_dir();
// The user's local application data folder (LOCALAPPDATA) on Windows, where
// Amazon Games keeps its records.
std::optional<std::filesystem::path> local_app_data_dir();

// The roots of this computer's drives ("C:\\", "D:\\", ...) where the Xbox
// app may keep a ".GamingRoot" file; on Linux the demo's drive folders in
// name order (at most 26).
std::vector<std::filesystem::path> xbox_drive_roots();

}  // namespace zf::platforms
