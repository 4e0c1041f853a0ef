/*
 * Gets the window module's entry point from the bytes between the two linked symbols and calls it
 * with a pointer to the caller's options, which must stay alive throughout the run.
 */
#include "desktop/src/app/module_loader.hpp"
#include "desktop/src/app/window_loader.hpp"
#include "desktop/src/window/window_module.hpp"

// The module's bytes (module_data.cpp.in, configured by the build).
extern "C" const unsigned char zf_window_module_begin[];
extern "C" const unsigned char zf_window_module_end[];

namespace zf {

int run_window_module(const ShellOptions& options) {
  void* entry = load_embedded_module(zf_window_module_begin, zf_window_module_end, "zenfold-window", kWindowEntryName);
  if (!entry) return 1;
  return reinterpret_cast<decltype(&zf_window_main)>(entry)(&options);
}

}  // namespace zf
