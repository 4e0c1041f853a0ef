#pragma once
// Modules built into the program: a front with libraries of its own (the
// window, the local API server) is compiled into a module whose bytes the
// program carries, so the program stays one file for the updater and the
// package, and the module's libraries are loaded only when that front runs.
// The module binds to the program's exported symbols, so there is one copy
// of every cache and every command.
#include <string>

#include "core/util/result.hpp"

namespace zf {

// Loads the module whose bytes are [begin, end) and returns the address of
// its `entry` symbol, or why it could not: every place tried and what went
// wrong there. A loaded module stays loaded until the process ends.
Expected<void*, std::string> load_embedded_module(const unsigned char* begin, const unsigned char* end, const char* name,
                                                  const char* entry);

}  // namespace zf
