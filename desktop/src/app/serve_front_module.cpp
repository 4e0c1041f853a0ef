// The server is the zenfold-serve module (desktop/src/server), so that
// cpp-httplib and the libraries it links are loaded only by `serve`.
#include "desktop/src/app/module_loader.hpp"
#include "desktop/src/app/serve_front.hpp"
#include "desktop/src/lib/user_notice.hpp"
#include "desktop/src/server/serve_module.hpp"

// The module's bytes (module_data.cpp.in, configured by the build).
extern "C" const unsigned char zf_serve_module_begin[];
extern "C" const unsigned char zf_serve_module_end[];

namespace zf {

namespace {

// Runs the module's entry `name` (both entries have the same type).
int run_module_entry(const char* name, int argc, char** argv) {
  auto entry = load_embedded_module(zf_serve_module_begin, zf_serve_module_end, "zenfold-serve", name);
  if (!entry) {
    tell_user("禅叠馆无法启动", entry.error());
    return 1;
  }
  return reinterpret_cast<decltype(&zf_serve_main)>(*entry)(argc, argv);
}

}  // namespace

int run_serve_front(int argc, char** argv) { return run_module_entry(kServeEntryName, argc, argv); }

int run_browser_front(int argc, char** argv) { return run_module_entry(kBrowserEntryName, argc, argv); }

}  // namespace zf
