#include "desktop/src/window/webview2/window_placement.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include <fmt/format.h>

namespace zf {
namespace {

constexpr std::string_view kMagic = "zenfold-window";
constexpr int kVersion = 1;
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

}  // namespace

std::string window_placement_text(const WindowPlacement& placement) {
  const ScreenRect& f = placement.frame;
  return fmt::format("{} {} {} {} {} {} {}\n", kMagic, kVersion, f.left, f.top, f.right, f.bottom,
                     placement.maximized ? 1 : 0);
}

std::optional<WindowPlacement> parse_window_placement(std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  if (text.find_first_of("\r\n\t") != std::string_view::npos) return std::nullopt;
  const auto words = words_of(text);
  if (words.size() != 7 || words[0] != kMagic || integer_of(words[1]) != kVersion) return std::nullopt;
  int numbers[5];
  for (int i = 0; i < 5; ++i) {
    const auto value = integer_of(words[2 + i]);
    if (!value) return std::nullopt;
    numbers[i] = *value;
  }
  if (numbers[4] != 0 && numbers[4] != 1) return std::nullopt;
  WindowPlacement placement{{numbers[0], numbers[1], numbers[2], numbers[3]}, numbers[4] == 1};
  if (placement.frame.width() <= 0 || placement.frame.height() <= 0) return std::nullopt;
  return placement;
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

}  // namespace zf
