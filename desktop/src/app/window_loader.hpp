#pragma once
// Opening the window from the command line: loads the window module built
// into this program (desktop/src/window) and runs it.
#include "desktop/src/shell/shell_config.hpp"

namespace zf {

// Runs the window in the window module and returns its exit status; 1 with a
// line on standard error when the module cannot be loaded.
int run_window_module(const ShellOptions& options);

}  // namespace zf
