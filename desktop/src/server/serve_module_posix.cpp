#ifndef _WIN32
// The entry of the serve module: the only symbol the program looks up in it.
#include "desktop/src/server/api_server.hpp"
#include "desktop/src/server/serve_module.hpp"

extern "C" __attribute__((visibility("default"))) int zf_serve_main(int argc, char** argv) {
  return zf::run_serve(argc, argv);
}
#endif
