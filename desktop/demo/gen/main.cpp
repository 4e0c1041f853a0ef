// zf-demo-gen OUT_DIR [FINAL_DIR]: writes the demo machine into OUT_DIR for
// use from FINAL_DIR (default: OUT_DIR), which must be an absolute path.
#include <cstdio>
#include <filesystem>

#include "desktop/demo/demo_machine.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: zf-demo-gen OUT_DIR [FINAL_DIR]\n", stderr);
    return 64;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::path final_dir = argc == 3 ? std::filesystem::path(argv[2]) : std::filesystem::absolute(out);
  // On Windows "/x/y" names a folder on the current drive; the drive is
  // written out, so that the machine works from any current folder.
  if (!final_dir.is_absolute() && final_dir.has_root_directory()) final_dir = std::filesystem::absolute(final_dir);
  if (!final_dir.is_absolute()) {
    std::fputs("zf-demo-gen: FINAL_DIR must be an absolute path\n", stderr);
    return 64;
  }
  if (auto written = zf::demo::write_demo_machine(out, final_dir.lexically_normal()); !written) {
    std::fprintf(stderr, "zf-demo-gen: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
