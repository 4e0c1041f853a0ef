#pragma once
// The window's size, position and maximised state, remembered between runs in
// a small text file of the per-user data folder, and where a remembered
// window opens on the monitors there are now. Plain C++: the file's text and
// the placement on the screens are tested on every system.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zf {

// The file beside the web view's data, in the per-user data folder.
inline constexpr std::string_view kWindowPlacementFileName = "window-placement.txt";

// The DPI at which one logical pixel is one physical pixel.
inline constexpr int kBaseDpi = 96;

struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const ScreenRect&) const = default;
};

// A monitor as the system reports it: its whole area and its work area
// (without the task bar) in physical pixels of the virtual screen, its DPI.
struct Monitor {
  ScreenRect area;
  ScreenRect work;
  int dpi = kBaseDpi;
  bool primary = false;
};

// The restored (not maximised) frame in a form that does not depend on DPI:
// the monitor it was on, named by the top-left corner of that monitor's area
// (physical pixels), and the frame in logical pixels (96 DPI) from the
// corner of that monitor's work area.
struct WindowPlacement {
  int monitor_left = 0;
  int monitor_top = 0;
  ScreenRect frame;  // logical, relative to the work area's top-left corner
  bool maximized = false;
  bool operator==(const WindowPlacement&) const = default;
};

// One line: "zenfold-window 2 MONITOR_LEFT MONITOR_TOP LEFT TOP RIGHT BOTTOM
// MAXIMISED" (MAXIMISED is 0 or 1), ended by a line feed.
std::string window_placement_text(const WindowPlacement& placement);

// The placement a file's text holds, none for any other text (another
// version, a frame of no area, numbers out of range): the window then opens
// at its default. The older form, "zenfold-window 1 LEFT TOP RIGHT BOTTOM
// MAXIMISED", holds the frame in physical pixels of the virtual screen: it is
// read at the DPI of the monitor it lies on (the most of it; the primary
// monitor when it lies on none) and given in the new form.
std::optional<WindowPlacement> parse_window_placement(std::string_view text, std::span<const Monitor> monitors);

// The placement of a restored frame (physical pixels) on `monitor`.
WindowPlacement placement_on(const ScreenRect& frame, const Monitor& monitor, bool maximized);

// A frame where it can be used: none when less than a quarter of its width
// or nothing of its title bar (its top `grip` pixels) lies on the work area;
// else the frame, shrunk to the work area when larger and moved inside it.
std::optional<ScreenRect> fit_to_work_area(const ScreenRect& frame, const ScreenRect& work_area, int grip);

struct PlacedWindow {
  ScreenRect frame;  // physical pixels of the virtual screen
  int dpi = kBaseDpi;  // of the monitor it opens on
  bool maximized = false;
  bool operator==(const PlacedWindow&) const = default;
};

// Where a remembered window opens: on its monitor when that is still there,
// at the remembered size scaled for that monitor's DPI (fitted to its work
// area, `grip_logical` being the title bar's height in logical pixels);
// else on the primary monitor (the first when none is marked), at the
// remembered size for its DPI, centred. None without any monitor.
std::optional<PlacedWindow> restore_placement(const WindowPlacement& placement, std::span<const Monitor> monitors,
                                              int grip_logical);

}  // namespace zf
