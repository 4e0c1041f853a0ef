/*
 * Windows variables give both folders here: the home lookup tries its two names in order, while
 * the Heroic lookup has a single source and no fallback.
 */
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

}  // namespace zf::platforms
