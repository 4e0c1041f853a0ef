#include "desktop/demo/demo_env.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "core/util/file.hpp"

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
      {"STEAM_ROOT", (demo_dir / "steam").string()},
      {"ProgramData", (demo_dir / "ProgramData").string()},
      {"LEGENDARY_CONFIG_PATH", (demo_dir / "legendary").string()},
      // Tells the window and the local API server to mark the page as a demo.
      {"ZF_DEMO", "1"},
  };
}

std::optional<std::string> enter_demo_mode() {
  std::error_code ec;
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fmt::format("zenfold --demo: cannot locate the executable: {}", ec.message());
  const auto demo_dir = find_demo_dir(executable);
  if (!demo_dir) {
    return fmt::format("zenfold --demo: no demo machine found next to {} (looked in ../share/zenfold/demo and ../demo)",
                       executable.string());
  }
  std::fprintf(stderr, "Zenfold: 演示模式 / demo machine at %s\n", demo_dir->c_str());
  for (const auto& [name, value] : demo_environment(*demo_dir)) {
    ::setenv(name.c_str(), value.c_str(), 1);
    std::fprintf(stderr, "  %s=%s\n", name.c_str(), value.c_str());
  }
  // The export files are picked by hand on the Platforms page.
  std::fprintf(stderr, "  library-export files to import: %s\n", (*demo_dir / "exports").c_str());
  return std::nullopt;
}

}  // namespace zf::demo
