// Where the program has no modules, the server is linked into it.
#include "desktop/src/app/serve_front.hpp"
#include "desktop/src/server/api_server.hpp"

namespace zf {

int run_serve_front(int argc, char** argv) { return run_serve(argc, argv); }

}  // namespace zf
