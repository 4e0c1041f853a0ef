// The entry of the window module: the only symbol the program looks up in it.
#include "desktop/src/window/webkitgtk/webkitgtk_window.hpp"
#include "desktop/src/window/webkitgtk/window_module.hpp"

extern "C" __attribute__((visibility("default"))) int zf_window_main(const zf::WindowOptions* options) {
  return zf::run_desktop(*options);
}
