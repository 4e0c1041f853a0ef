#pragma once
// What the program does first on each system, before it reads its command
// line: one implementation file per system (process_start_posix.cpp,
// process_start_windows.cpp).
#include <string>
#include <vector>

namespace zf {

// Readies standard output and standard error. On Windows the program is a
// windowed one: when started from a console without its output redirected,
// it writes to that console (AttachConsole); output is written in binary
// mode, so lines end in "\n" as on Linux, and consoles get UTF-8. Nothing to
// do on Linux.
void prepare_standard_streams();

// The arguments after the program's name, as UTF-8. On Windows they come from
// the UTF-16 command line (argv holds the ANSI code page, which cannot carry
// every path).
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace zf
