#pragma once
// The window lives in a module of its own (GTK 3 + WebKitGTK),
// built into the program and loaded only when a window opens: the command
// line (--version, --help, invoke, serve) never loads GTK or WebKit. What the
// module needs from the rest of the program (dispatcher, page, core) it takes
// from the program's exported symbols when it is loaded.
#include "desktop/src/window/shared/window_config.hpp"

// The module's entry: runs the window with these options until it closes and
// returns the exit status (0; 101 when the configuration cannot be built, 1
// when the window cannot start).
extern "C" int zf_window_main(const zf::WindowOptions* options);

// The name of the entry, for looking it up in the loaded module.
inline constexpr const char* kWindowEntryName = "zf_window_main";
