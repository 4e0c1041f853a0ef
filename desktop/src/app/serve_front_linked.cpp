// Where the program has no modules, the server is linked into it.
#include "desktop/src/app/serve_front.hpp"
#include "desktop/src/server/api_server.hpp"
#include "desktop/src/server/browser_mode.hpp"

namespace zf {

int run_serve_front(int argc, char** argv) { return run_serve(argc, argv); }

int run_browser_front(int argc, char** argv) { return run_browser_mode(argc, argv); }

}  // namespace zf
