#include "core/platforms/launcher_folders.hpp"

#include <windows.h>

#include "core/util/env.hpp"
#include "core/util/path_text.hpp"

namespace zf::platforms {

std::optional<std::filesystem::path> legendary_home_dir() {
  for (const char* name : {"HOME", "USERPROFILE"}) {
    if (auto home = env_var_nonblank(name)) return path_from_utf8(*home);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> heroic_config_home() {
  if (auto app_data = env_var_nonblank("APPDATA")) return path_from_utf8(*app_data);
  return std::nullopt;
}

namespace {

std::vector<std::filesystem::path> under_app_data(const char* name) {
  if (auto app_data = env_var_nonblank("APPDATA")) return {path_from_utf8(*app_data) / name};
  return {};
}

}  // namespace

std::vector<std::filesystem::path> lutris_data_dirs() { return {}; }

std::vector<std::filesystem::path> itch_config_dirs() { return under_app_data("itch"); }

std::vector<std::filesystem::path> heroic_config_dirs() { return under_app_data("heroic"); }

std::optional<std::filesystem::path> program_data_dir() {
  if (auto folder = env_var_nonblank("ProgramData")) return path_from_utf8(*folder);
  return std::nullopt;
}

std::optional<std::filesystem::path> local_app_data_dir() {
  if (auto folder = env_var_nonblank("LOCALAPPDATA")) return path_from_utf8(*folder);
  return std::nullopt;
}

std::vector<std::filesystem::path> xbox_drive_roots() {
  std::vector<std::filesystem::path> roots;
  // Every letter is asked (a letter with no drive answers "no root" at
  // once): the bit mask of GetLogicalDrives can miss a drive mapped after
  // the process started.
  for (int letter = 0; letter < 26; ++letter) {
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + letter), L':', L'\\', L'\0'};
    // Only fixed and removable disks; a network or optical drive is not
    // asked, so a missing share or an empty tray cannot stall the reading.
    const UINT type = ::GetDriveTypeW(root);
    if (type == DRIVE_FIXED || type == DRIVE_REMOVABLE) roots.emplace_back(root);
  }
  return roots;
}

}  // namespace zf::platforms
