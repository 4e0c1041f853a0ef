#include "desktop/src/window/webview2/window_placement.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

namespace zf {
namespace {

constexpr std::string_view kMagic = "zenfold-window";
// The physical frame of the first version; the monitor and logical frame of
// the second.
constexpr int kPhysicalVersion = 1;
constexpr int kVersion = 2;
// Far beyond any screen, but a sum of two never overflows.
constexpr int kCoordinateLimit = 1 << 20;

std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::optional<int> integer_of(std::string_view word) {
  int value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  if (error != std::errc() || stop != end || value < -kCoordinateLimit || value > kCoordinateLimit) return std::nullopt;
  return value;
}

// `value` logical pixels at `dpi`, rounded to the nearest physical pixel;
// and back.
int to_physical(int value, int dpi) {
  return static_cast<int>((static_cast<std::int64_t>(value) * dpi + (value >= 0 ? kBaseDpi / 2 : -kBaseDpi / 2)) / kBaseDpi);
}
int to_logical(int value, int dpi) {
  const int half = dpi / 2;
  return static_cast<int>((static_cast<std::int64_t>(value) * kBaseDpi + (value >= 0 ? half : -half)) / dpi);
}

int overlap(const ScreenRect& a, const ScreenRect& b) {
  const int width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

const Monitor* primary_of(std::span<const Monitor> monitors) {
  if (monitors.empty()) return nullptr;
  const auto found = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
  return found != monitors.end() ? &*found : &monitors.front();
}

// The monitor most of `frame` lies on, else the primary one.
const Monitor* monitor_under(const ScreenRect& frame, std::span<const Monitor> monitors) {
  const Monitor* best = nullptr;
  int best_area = 0;
  for (const Monitor& monitor : monitors) {
    const int area = overlap(frame, monitor.area);
    if (area > best_area) {
      best = &monitor;
      best_area = area;
    }
  }
  return best ? best : primary_of(monitors);
}

}  // namespace

std::string window_placement_text(const WindowPlacement& placement) {
  const ScreenRect& f = placement.frame;
  return fmt::format("{} {} {} {} {} {} {} {} {}\n", kMagic, kVersion, placement.monitor_left, placement.monitor_top,
                     f.left, f.top, f.right, f.bottom, placement.maximized ? 1 : 0);
}

WindowPlacement placement_on(const ScreenRect& frame, const Monitor& monitor, bool maximized) {
  const int dpi = monitor.dpi > 0 ? monitor.dpi : kBaseDpi;
  const int left = to_logical(frame.left - monitor.work.left, dpi);
  const int top = to_logical(frame.top - monitor.work.top, dpi);
  return WindowPlacement{monitor.area.left, monitor.area.top,
                         ScreenRect{left, top, left + to_logical(frame.width(), dpi), top + to_logical(frame.height(), dpi)},
                         maximized};
}

std::optional<WindowPlacement> parse_window_placement(std::string_view text, std::span<const Monitor> monitors) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  if (text.find_first_of("\r\n\t") != std::string_view::npos) return std::nullopt;
  const auto words = words_of(text);
  if (words.size() < 2 || words[0] != kMagic) return std::nullopt;
  const auto version = integer_of(words[1]);
  const std::size_t count = version == kVersion ? 7 : version == kPhysicalVersion ? 5 : 0;
  if (count == 0 || words.size() != 2 + count) return std::nullopt;
  int numbers[7];
  for (std::size_t i = 0; i < count; ++i) {
    const auto value = integer_of(words[2 + i]);
    if (!value) return std::nullopt;
    numbers[i] = *value;
  }
  const int maximized = numbers[count - 1];
  if (maximized != 0 && maximized != 1) return std::nullopt;
  const int* frame = version == kVersion ? numbers + 2 : numbers;
  const ScreenRect rect{frame[0], frame[1], frame[2], frame[3]};
  if (rect.width() <= 0 || rect.height() <= 0) return std::nullopt;
  if (version == kVersion) return WindowPlacement{numbers[0], numbers[1], rect, maximized == 1};
  const Monitor* monitor = monitor_under(rect, monitors);
  if (!monitor) return std::nullopt;
  return placement_on(rect, *monitor, maximized == 1);
}

std::optional<ScreenRect> fit_to_work_area(const ScreenRect& frame, const ScreenRect& work_area, int grip) {
  if (work_area.width() <= 0 || work_area.height() <= 0 || frame.width() <= 0 || frame.height() <= 0) return std::nullopt;
  const int visible_width = std::min(frame.right, work_area.right) - std::max(frame.left, work_area.left);
  const int visible_top = std::min(frame.top + grip, work_area.bottom) - std::max(frame.top, work_area.top);
  if (visible_width < frame.width() / 4 || visible_top <= 0) return std::nullopt;
  const int width = std::min(frame.width(), work_area.width());
  const int height = std::min(frame.height(), work_area.height());
  const int left = std::clamp(frame.left, work_area.left, work_area.right - width);
  const int top = std::clamp(frame.top, work_area.top, work_area.bottom - height);
  return ScreenRect{left, top, left + width, top + height};
}

std::optional<PlacedWindow> restore_placement(const WindowPlacement& placement, std::span<const Monitor> monitors,
                                              int grip_logical) {
  const auto same = std::find_if(monitors.begin(), monitors.end(), [&placement](const Monitor& m) {
    return m.area.left == placement.monitor_left && m.area.top == placement.monitor_top;
  });
  const Monitor* monitor = same != monitors.end() ? &*same : primary_of(monitors);
  if (!monitor) return std::nullopt;
  const int dpi = monitor->dpi > 0 ? monitor->dpi : kBaseDpi;
  const ScreenRect& work = monitor->work;
  const int width = std::min(to_physical(placement.frame.width(), dpi), work.width());
  const int height = std::min(to_physical(placement.frame.height(), dpi), work.height());
  if (same != monitors.end()) {
    const int left = work.left + to_physical(placement.frame.left, dpi);
    const int top = work.top + to_physical(placement.frame.top, dpi);
    if (auto fitted = fit_to_work_area({left, top, left + width, top + height}, work, to_physical(grip_logical, dpi))) {
      return PlacedWindow{*fitted, dpi, placement.maximized};
    }
  }
  const int left = work.left + (work.width() - width) / 2;
  const int top = work.top + (work.height() - height) / 2;
  return PlacedWindow{{left, top, left + width, top + height}, dpi, placement.maximized};
}

}  // namespace zf
