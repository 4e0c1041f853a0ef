#pragma once
// Opening the window from the command line: loads the window module built
// into this program (desktop/src/window) and runs it.
#include <string>

#include "core/util/result.hpp"
#include "desktop/src/window/shared/window_config.hpp"

namespace zf {

// Runs the window in the window module and returns its exit status, or why
// the module cannot be loaded.
Expected<int, std::string> run_window_module(const WindowOptions& options);

}  // namespace zf
