#include "core/platforms/launcher_folders.hpp"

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

}  // namespace zf::platforms
