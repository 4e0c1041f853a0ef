#pragma once
// On POSIX the server is a module of its own (zenfold-serve), built into the
// program and loaded only by `zenfold serve`; what it needs of the rest of the
// program (dispatcher, page, core) it takes from the program's exported
// symbols when loaded.

// The module's entries: run_serve (api_server.hpp) and run_browser_mode
// (browser_mode.hpp).
extern "C" int zf_serve_main(int argc, char** argv);
extern "C" int zf_browser_main(int argc, char** argv);

// The names of the entries, for looking them up in the loaded module.
inline constexpr const char* kServeEntryName = "zf_serve_main";
inline constexpr const char* kBrowserEntryName = "zf_browser_main";
