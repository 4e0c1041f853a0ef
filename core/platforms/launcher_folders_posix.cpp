#include "core/platforms/launcher_folders.hpp"

#include <algorithm>
#include <system_error>

#include "core/util/env.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"

namespace zf::platforms {

std::optional<std::filesystem::path> legendary_home_dir() {
  if (auto home = env_var_nonblank("HOME")) return path_from_utf8(*home);
  return std::nullopt;
}

namespace {

// ZF_LAUNCHERS_HOME, which stands in for HOME and the XDG folders below it
// (the demo machine's own launchers), else HOME.
std::optional<std::filesystem::path> launchers_home() {
  if (auto home = env_var_nonblank("ZF_LAUNCHERS_HOME")) return path_from_utf8(*home);
  if (auto home = env_var_nonblank("HOME")) return path_from_utf8(*home);
  return std::nullopt;
}

std::optional<std::filesystem::path> flatpak_dir(const char* app, const char* kind, const char* name) {
  auto home = launchers_home();
  if (!home) return std::nullopt;
  return *home / ".var" / "app" / app / kind / name;
}

// XDG_<kind>_HOME, else HOME/<fallback>; only HOME/<fallback> under ZF_LAUNCHERS_HOME.
std::optional<std::filesystem::path> xdg_dir(const char* variable, const char* fallback) {
  if (auto home = env_var_nonblank("ZF_LAUNCHERS_HOME")) return path_from_utf8(*home) / fallback;
  if (auto xdg = env_var_nonblank(variable)) return path_from_utf8(*xdg);
  if (auto home = env_var_nonblank("HOME")) return path_from_utf8(*home) / fallback;
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> heroic_config_home() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }

namespace {

// A launcher's folders in reading order: `name` in the XDG folder `native`,
// then `flatpak`, then `name` in the XDG folder `xdg` (as below a home) of
// Snap's two folders of the snap `snap`. Inside a snap, HOME is
// SNAP_USER_DATA, ~/snap/<snap>/<revision>, which "current" names for the
// revision in use; SNAP_USER_COMMON, ~/snap/<snap>/common, is kept across
// revisions, and snaps that set their home there (as Steam's does) keep the
// XDG folders in it instead.
std::vector<std::filesystem::path> launcher_dirs(const std::optional<std::filesystem::path>& native,
                                                 const std::optional<std::filesystem::path>& flatpak,
                                                 const char* snap, std::initializer_list<const char*> xdg,
                                                 const char* name) {
  std::vector<std::filesystem::path> out;
  if (native) out.push_back(*native / name);
  if (flatpak) out.push_back(*flatpak);
  if (auto home = launchers_home()) {
    for (const char* kept : {"current", "common"}) {
      // Joined a part at a time, so the notes show one kind of separator.
      std::filesystem::path folder = *home / "snap" / snap / kept;
      for (const char* part : xdg) folder /= part;
      out.push_back(folder / name);
    }
  }
  return out;
}

}  // namespace

std::vector<std::filesystem::path> lutris_data_dirs() {
  return launcher_dirs(xdg_dir("XDG_DATA_HOME", ".local/share"), flatpak_dir("net.lutris.Lutris", "data", "lutris"),
                       "lutris", {".local", "share"}, "lutris");
}

std::vector<std::filesystem::path> itch_config_dirs() {
  return launcher_dirs(xdg_dir("XDG_CONFIG_HOME", ".config"), flatpak_dir("io.itch.itch", "config", "itch"), "itch",
                       {".config"}, "itch");
}

std::vector<std::filesystem::path> heroic_config_dirs() {
  return launcher_dirs(heroic_config_home(), flatpak_dir("com.heroicgameslauncher.hgl", "config", "heroic"), "heroic",
                       {".config"}, "heroic");
}

namespace {

// The folder `parts` below ZF_LAUNCHERS_HOME when the variable is set and the
// folder exists: the demo machine's stand-in for a Windows folder.
std::optional<std::filesystem::path> demo_windows_folder(std::initializer_list<const char*> parts) {
  auto home = env_var_nonblank("ZF_LAUNCHERS_HOME");
  if (!home) return std::nullopt;
  std::filesystem::path folder = path_from_utf8(*home);
  // Joined a part at a time, so the notes show one kind of separator.
  for (const char* part : parts) folder /= part;
  if (!is_directory_at(folder)) return std::nullopt;
  return folder;
}

// No more folders of "drives" are taken than there are drive letters, out of
// at most kDriveEntryCap entries listed.
constexpr std::size_t kDriveFolderCap = 26;
constexpr std::size_t kDriveEntryCap = 256;

}  // namespace

std::optional<std::filesystem::path> program_data_dir() { return demo_windows_folder({"ProgramData"}); }

std::optional<std::filesystem::path> local_app_data_dir() { return demo_windows_folder({"AppData", "Local"}); }

std::vector<std::filesystem::path> xbox_drive_roots() {
  std::vector<std::filesystem::path> roots;
  const auto drives = demo_windows_folder({"drives"});
  if (!drives) return roots;
  std::error_code error;
  std::filesystem::directory_iterator it(*drives, error);
  for (std::size_t listed = 0; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (++listed > kDriveEntryCap) break;
    if (is_directory_at(it->path())) roots.push_back(it->path());
  }
  // In name order, as the drive letters are asked on Windows.
  std::sort(roots.begin(), roots.end());
  if (roots.size() > kDriveFolderCap) roots.resize(kDriveFolderCap);
  return roots;
}

}  // namespace zf::platforms
