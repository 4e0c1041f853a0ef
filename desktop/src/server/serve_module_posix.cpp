// The entries of the serve module: the only symbols the program looks up in it.
#include "desktop/src/server/api_server.hpp"
#include "desktop/src/server/browser_mode.hpp"
#include "desktop/src/server/serve_module.hpp"

extern "C" __attribute__((visibility("default"))) int zf_serve_main(int argc, char** argv) {
  return zf::run_serve(argc, argv);
}

extern "C" __attribute__((visibility("default"))) int zf_browser_main(int argc, char** argv) {
  return zf::run_browser_mode(argc, argv);
}
