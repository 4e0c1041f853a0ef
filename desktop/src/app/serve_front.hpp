#pragma once
// `zenfold serve ARGS`: the local API server (desktop/src/server/api_server.hpp).
namespace zf {

// Runs the server and returns its exit status; where the server is a module
// of the program (POSIX), 1 when it cannot be loaded, after telling the user
// why (user_notice.hpp).
int run_serve_front(int argc, char** argv);

// `zenfold browser ARGS`: the browser mode (desktop/src/server/browser_mode.hpp),
// from the same module as the server.
int run_browser_front(int argc, char** argv);

}  // namespace zf
