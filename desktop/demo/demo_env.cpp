#include "desktop/demo/demo_env.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "core/util/env.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/process.hpp"

namespace zf::demo {
namespace fs = std::filesystem;

std::optional<fs::path> find_demo_dir(const fs::path& executable) {
  const fs::path bin = executable.parent_path();
  const fs::path candidates[] = {bin.parent_path() / "share" / "zenfold" / "demo", bin.parent_path() / "demo"};
  for (const fs::path& candidate : candidates) {
    // A demo folder is only usable with its Steam root in place.
    if (is_regular_file_at(candidate / "steam" / "config" / "loginusers.vdf")) return candidate;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> demo_environment(const fs::path& demo_dir) {
  return {
      {"STEAM_ROOT", path_to_utf8(demo_dir / "steam")},
      {"ProgramData", path_to_utf8(demo_dir / "ProgramData")},
      {"LEGENDARY_CONFIG_PATH", path_to_utf8(demo_dir / "legendary")},
      // Only the launcher discovery, not Zenfold's own settings under XDG_CONFIG_HOME.
      {"ZF_LAUNCHERS_HOME", path_to_utf8(demo_dir / "launchers")},
      // Tells the window and the local API server to mark the page as a demo.
      {"ZF_DEMO", "1"},
  };
}

std::optional<std::string> enter_demo_mode() {
  const auto running = running_executable_path();
  if (!running) return fmt::format("zenfold --demo: {}", running.error());
  const fs::path& executable = *running;
  const auto demo_dir = find_demo_dir(executable);
  if (!demo_dir) {
    return fmt::format("zenfold --demo: no demo machine found next to {} (looked in ../share/zenfold/demo and ../demo)",
                       path_to_utf8(executable));
  }
  std::fprintf(stderr, "Zenfold: 演示模式 / demo machine at %s\n", path_to_utf8(*demo_dir).c_str());
  for (const auto& [name, value] : demo_environment(*demo_dir)) {
    set_env_var(name, value);
    std::fprintf(stderr, "  %s=%s\n", name.c_str(), value.c_str());
  }
  // The export files are picked by hand on the Platforms page.
  std::fprintf(stderr, "  library-export files to import: %s\n", path_to_utf8(*demo_dir / "exports").c_str());
  return std::nullopt;
}

}  // namespace zf::demo
