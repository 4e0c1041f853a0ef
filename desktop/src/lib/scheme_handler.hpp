#pragma once
// Whether a program is registered for a URL scheme ("steam", "heroic", ...);
// one implementation file per system (scheme_handler_posix.cpp,
// scheme_handler_windows.cpp).
#include <string_view>

namespace zf {

enum class SchemeHandler {
  Registered,
  Missing,
  // The system could not be asked; the opener decides.
  Unknown,
};

// On Linux asks "xdg-mime query default x-scheme-handler/<scheme>" (found on
// the search path, no shell): a desktop file named means Registered, an empty
// answer Missing, a helper that cannot run Unknown. On Windows looks for the
// scheme's key with a "URL Protocol" value under the user's and the machine's
// classes. `scheme` is one of the program's own constants.
SchemeHandler scheme_handler_state(std::string_view scheme);

}  // namespace zf
