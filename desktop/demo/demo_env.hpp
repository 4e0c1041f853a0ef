#pragma once
// Points the program at the demo machine that ships with it. The program has
// no demo code path of its own: the demo works only through the environment
// variables every reader already honours.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zf::demo {

// The demo folder of the installation the executable belongs to:
// <prefix>/share/zenfold/demo for an installed program, <build>/demo for one
// run from the build tree (whose executables live in <build>/bin).
std::optional<std::filesystem::path> find_demo_dir(const std::filesystem::path& executable);

// The variables that make the Steam, Epic, Legendary, Lutris, itch and Heroic
// readers look inside
// `demo_dir`, in the order they are set, and ZF_DEMO=1, by which the window
// and the local API server tell the page that it shows the demo machine.
std::vector<std::pair<std::string, std::string>> demo_environment(const std::filesystem::path& demo_dir);

// Finds the demo folder next to the running executable and sets the
// variables for this process. On failure returns a message for the terminal.
std::optional<std::string> enter_demo_mode();

}  // namespace zf::demo
