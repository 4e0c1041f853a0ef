/*
 * Locates the data folder from an environment override or, failing that, from the running
 * executable's path, where a candidate counts only if it is a directory.
 */
#include "desktop/src/lib/assets.hpp"

#include "core/util/env.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/process.hpp"

namespace zf {

std::optional<std::filesystem::path> current_executable_path() {
  auto path = running_executable_path();
  if (!path) return std::nullopt;
  return *path;
}

std::optional<std::filesystem::path> find_assets_dir() {
  if (auto value = env_var_nonblank("ZF_ASSETS_DIR")) return path_from_utf8(*value);
  const auto exe = current_executable_path();
  if (!exe) return std::nullopt;
  // For /opt/zf/bin/zenfold the candidates are /opt/zf/share/zenfold/assets, then
  // /opt/zf/bin/assets.
  const auto exe_dir = exe->parent_path();
  const auto resource = exe_dir.parent_path() / "share" / "zenfold" / "assets";
  if (is_directory_at(resource)) return resource;
  const auto beside = exe_dir / "assets";
  if (is_directory_at(beside)) return beside;
  return std::nullopt;
}

}  // namespace zf
