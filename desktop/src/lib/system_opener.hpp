#pragma once
#include <string>
#include <string_view>

#include "core/util/result.hpp"

namespace zf {

// Hands a URL to the desktop's default handler: on Linux by running
// "xdg-open" with the URL as its one argument (no shell), on Windows through
// the shell's ShellExecute with the URL as the one item to open (no command
// line is built from it). Fails with a readable text when the opener cannot
// be started or reports failure. On Linux the opener starts clean
// (child_spawn_posix.hpp) and is waited for at most 5 s: one still running
// then (it may stay with the browser it started) counts as having opened.
Expected<void, std::string> open_with_system_handler(const std::string& url);

// True for the schemes the windows hand to the default handler: http:,
// https:, mailto: and tel: (compared without regard to ASCII case).
bool opener_scheme_allowed(std::string_view url);

}  // namespace zf
