#pragma once
// The script both windows run at document start in the top frame (HOSTS.md):
// it marks the page as shown by a window and, unless `replace_dialogs` is
// false (automation), turns window.alert and window.confirm into the
// window's own dialogs. It does nothing on a document whose origin is not
// `page_origin`.
#include <string>
#include <string_view>

namespace zf {

std::string window_script(std::string_view page_origin, bool replace_dialogs);

// A script that shows `text` for a few seconds at the bottom of the page (a
// status line, in the page's own colours), for the window to run once it has
// reloaded the page after a failure.
std::string window_notice_script(std::string_view text);

}  // namespace zf
