// The entry of the window module: the only symbol the program looks up in it.
#include "desktop/src/shell/shell.hpp"
#include "desktop/src/window/window_module.hpp"

extern "C" __attribute__((visibility("default"))) int zf_window_main(const zf::ShellOptions* options) {
  return zf::run_desktop(*options);
}
