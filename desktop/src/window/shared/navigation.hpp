#pragma once
// Where a window may go. Plain C++, shared by both windows and tested without
// a display.
#include <optional>
#include <string>
#include <string_view>

namespace zf {

// "scheme://host[:port]" of an absolute URL with lower-cased scheme and host,
// or none when the text is not such a URL.
std::optional<std::string> origin_of(std::string_view url);

struct NavigationRequest {
  std::string url;
  bool new_window = false;     // target "_blank", base target, window.open
  bool link_click = false;     // started by clicking a link
  unsigned mouse_button = 0;   // 1 is the primary button; 0 when none (keyboard)
  bool ctrl = false, shift = false, alt = false, meta = false;
};

enum class NavigationChoice {
  Allow,            // stays in the window: same origin, same window
  OpenExternally,   // handed to the default handler, not shown in the window
  Ignore,           // dropped
};

// Same-origin navigation of the window itself is allowed. A primary-button
// link click without Alt or Meta that opens a new window or is made with Ctrl
// or Shift, to an http:, https:, mailto: or tel: link, opens externally.
// Everything else (other origins, dropped files, new windows) is ignored.
NavigationChoice decide_navigation(const NavigationRequest& request, std::string_view page_origin);

}  // namespace zf
