#include "desktop/src/app/module_loader.hpp"
#include "desktop/src/app/window_loader.hpp"
#include "desktop/src/window/webkitgtk/window_module.hpp"

// The module's bytes (module_data.cpp.in, configured by the build).
extern "C" const unsigned char zf_window_module_begin[];
extern "C" const unsigned char zf_window_module_end[];

namespace zf {

Expected<int, std::string> run_window_module(const WindowOptions& options) {
  auto entry = load_embedded_module(zf_window_module_begin, zf_window_module_end, "zenfold-window", kWindowEntryName);
  if (!entry) return make_unexpected(entry.error());
  return reinterpret_cast<decltype(&zf_window_main)>(*entry)(&options);
}

}  // namespace zf
