#include "desktop/src/window/webview2/window_placement.hpp"

#include <gtest/gtest.h>

namespace zf {
namespace {

TEST(WindowPlacement, TextRoundTrips) {
  for (const WindowPlacement& placement : {WindowPlacement{{10, 20, 1290, 840}, false},
                                           WindowPlacement{{-1900, -5, -100, 1000}, true}}) {
    EXPECT_EQ(parse_window_placement(window_placement_text(placement)), placement);
  }
  EXPECT_EQ(window_placement_text({{10, 20, 1290, 840}, true}), "zenfold-window 1 10 20 1290 840 1\n");
}

TEST(WindowPlacement, RejectsOtherTexts) {
  for (const char* text : {"", "zenfold-window 1 10 20 1290 840", "zenfold-window 2 10 20 1290 840 0",
                           "other 1 10 20 1290 840 0", "zenfold-window 1 10 20 10 840 0",
                           "zenfold-window 1 10 20 1290 840 2", "zenfold-window 1 10 20 1290 840 0 9",
                           "zenfold-window 1 1e3 20 1290 840 0", "zenfold-window 1 10 20 99999999999 840 0",
                           "zenfold-window 1 10 20 1290\n840 0"}) {
    EXPECT_FALSE(parse_window_placement(text)) << text;
  }
  EXPECT_TRUE(parse_window_placement("zenfold-window 1 10 20 1290 840 0\r\n"));
}

TEST(WindowPlacement, FitsAFrameToTheWorkArea) {
  const ScreenRect work{0, 0, 1920, 1040};
  struct Case {
    ScreenRect frame;
    std::optional<ScreenRect> fitted;
  };
  const Case cases[] = {
      {{100, 100, 1380, 920}, ScreenRect{100, 100, 1380, 920}},     // inside: unchanged
      {{1500, 100, 2780, 920}, ScreenRect{640, 100, 1920, 920}},    // partly off the right: moved in
      {{-50, -10, 1230, 810}, ScreenRect{0, 0, 1280, 820}},         // the title bar above the top
      {{0, 0, 3000, 2000}, ScreenRect{0, 0, 1920, 1040}},           // larger than the screen
      {{2000, 100, 3280, 920}, std::nullopt},                       // on a monitor that went away
      {{1800, 100, 3080, 920}, std::nullopt},                       // less than a quarter visible
      {{100, 1040, 1380, 1860}, std::nullopt},                      // title bar below the work area
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_to_work_area(c.frame, work, 30), c.fitted) << c.frame.left << "," << c.frame.top;
  }
}

}  // namespace
}  // namespace zf
