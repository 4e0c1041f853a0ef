#pragma once
// Telling the user about a failure they would not see otherwise: a program
// started from a menu or a file manager has no terminal. One implementation
// per system (user_notice_posix.cpp, user_notice_windows.cpp).
#include <string_view>

namespace zf {

// Writes "zenfold: TITLE: BODY" to standard error, and shows the same as a
// desktop notification on Linux (notify-send, when it is installed and a
// desktop session runs; waited for at most a few seconds) or in a message
// box on Windows when standard error goes nowhere (returns when the user
// closes it). Never fails; a notice
// that cannot be shown is left out. The texts must not carry secrets: on
// Linux they travel on notify-send's command line.
void tell_user(std::string_view title, std::string_view body);

}  // namespace zf
