#pragma once
// The window's size, position and maximised state, remembered between runs in
// a small text file of the per-user data folder. Plain C++: the file's text
// and the fitting to the screens are tested on every system.
#include <optional>
#include <string>
#include <string_view>

namespace zf {

// The file beside the web view's data, in the per-user data folder.
inline constexpr std::string_view kWindowPlacementFileName = "window-placement.txt";

struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const ScreenRect&) const = default;
};

// The restored (not maximised) frame in physical pixels of the virtual
// screen, and whether the window was maximised.
struct WindowPlacement {
  ScreenRect frame;
  bool maximized = false;
  bool operator==(const WindowPlacement&) const = default;
};

// One line: "zenfold-window 1 LEFT TOP RIGHT BOTTOM MAXIMISED" (MAXIMISED is
// 0 or 1), ended by a line feed.
std::string window_placement_text(const WindowPlacement& placement);

// None for any text that is not such a line (another version, a frame of
// no area, numbers out of range): the window then opens at its default.
std::optional<WindowPlacement> parse_window_placement(std::string_view text);

// A remembered frame where it can be used: none when less than a quarter of
// its width or nothing of its title bar (its top `grip` pixels) lies on the
// work area (a monitor that went away); else the frame, shrunk to the work
// area when larger and moved inside it.
std::optional<ScreenRect> fit_to_work_area(const ScreenRect& frame, const ScreenRect& work_area, int grip);

}  // namespace zf
