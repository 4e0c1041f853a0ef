#pragma once
// Modules built into the program: a front with libraries of its own (the
// window, the local API server) is compiled into a module whose bytes the
// program carries, so the program stays one file for the updater and the
// package, and the module's libraries are loaded only when that front runs.
// The module binds to the program's exported symbols, so there is one copy
// of every cache and every command.
namespace zf {

// Loads the module whose bytes are [begin, end) and returns the address of
// its `entry` symbol, or null after a line on standard error naming `name`.
// A loaded module stays loaded until the process ends.
void* load_embedded_module(const unsigned char* begin, const unsigned char* end, const char* name,
                           const char* entry);

}  // namespace zf
