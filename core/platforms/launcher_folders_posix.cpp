/*
 * Both lookups rest on environment variables alone: the first usable value becomes a path, and
 * whether that folder exists is left to the code that reads it.
 */
#include "core/platforms/launcher_folders.hpp"

#include "core/util/env.hpp"
#include "core/util/path_text.hpp"

namespace zf::platforms {

std::optional<std::filesystem::path> legendary_home_dir() {
  if (auto home = env_var_nonblank("HOME")) return path_from_utf8(*home);
  return std::nullopt;
}

std::optional<std::filesystem::path> heroic_config_home() {
  if (auto xdg = env_var_nonblank("XDG_CONFIG_HOME")) return path_from_utf8(*xdg);
  if (auto home = env_var_nonblank("HOME")) return path_from_utf8(*home) / ".config";
  return std::nullopt;
}

}  // namespace zf::platforms
