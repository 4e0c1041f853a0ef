#include "desktop/src/window/webview2/window_placement.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zf {
namespace {

// Two monitors side by side: the primary at 100 %, a larger one at 150 % on
// its right.
const std::vector<Monitor> kMonitors = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true},
    {{1920, 0, 4800, 1620}, {1920, 0, 4800, 1560}, 144, false},
};
constexpr int kGrip = 30;

TEST(WindowPlacement, TextRoundTrips) {
  for (const WindowPlacement& placement : {WindowPlacement{0, 0, {10, 20, 1290, 840}, false},
                                           WindowPlacement{-1920, -200, {-5, 0, 1275, 800}, true}}) {
    EXPECT_EQ(parse_window_placement(window_placement_text(placement), kMonitors), placement);
  }
  EXPECT_EQ(window_placement_text({1920, 0, {10, 20, 1290, 840}, true}), "zenfold-window 2 1920 0 10 20 1290 840 1\n");
}

TEST(WindowPlacement, RejectsOtherTexts) {
  for (const char* text : {"", "zenfold-window 2 0 0 10 20 1290 840", "zenfold-window 3 0 0 10 20 1290 840 0",
                           "zenfold-window 1 10 20 1290 840", "other 2 0 0 10 20 1290 840 0",
                           "zenfold-window 2 0 0 10 20 10 840 0", "zenfold-window 2 0 0 10 20 1290 840 2",
                           "zenfold-window 2 0 0 10 20 1290 840 0 9", "zenfold-window 2 0 0 1e3 20 1290 840 0",
                           "zenfold-window 2 0 0 10 20 99999999999 840 0", "zenfold-window 2 0 0 10 20 1290\n840 0"}) {
    EXPECT_FALSE(parse_window_placement(text, kMonitors)) << text;
  }
  EXPECT_TRUE(parse_window_placement("zenfold-window 2 0 0 10 20 1290 840 0\r\n", kMonitors));
  EXPECT_FALSE(parse_window_placement("zenfold-window 1 10 20 1290 840 0", {})) << "no monitor to read it at";
}

TEST(WindowPlacement, ReadsTheOlderPhysicalFormAtItsMonitorsDpi) {
  struct Case {
    const char* text;
    WindowPlacement read;
  };
  const Case cases[] = {
      {"zenfold-window 1 100 100 1380 900 0", {0, 0, {100, 100, 1380, 900}, false}},
      // On the 150 % monitor: 1920 × 1200 physical pixels are 1280 × 800.
      {"zenfold-window 1 2070 150 3990 1350 1", {1920, 0, {100, 100, 1380, 900}, true}},
      // Mostly on the second monitor: read at its DPI.
      {"zenfold-window 1 1800 150 3720 1350 0", {1920, 0, {-80, 100, 1200, 900}, false}},
      // On no monitor: read at the primary's.
      {"zenfold-window 1 9000 9000 10280 9800 0", {0, 0, {9000, 9000, 10280, 9800}, false}},
  };
  for (const Case& c : cases) {
    const auto read = parse_window_placement(c.text, kMonitors);
    ASSERT_TRUE(read) << c.text;
    EXPECT_EQ(*read, c.read) << c.text;
  }
  // Written back in the new form.
  EXPECT_EQ(window_placement_text(*parse_window_placement("zenfold-window 1 2070 150 3990 1350 1", kMonitors)),
            "zenfold-window 2 1920 0 100 100 1380 900 1\n");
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

TEST(WindowPlacement, OpensOnItsMonitorAtThatMonitorsScale) {
  struct Case {
    const char* name;
    WindowPlacement saved;
    std::vector<Monitor> monitors;
    PlacedWindow placed;
  };
  const std::vector<Monitor> primary_only = {kMonitors[0]};
  const Case cases[] = {
      {"at 100 %", {0, 0, {100, 100, 1380, 900}, false}, kMonitors, {{100, 100, 1380, 900}, 96, false}},
      {"at 150 %", {1920, 0, {100, 100, 1380, 900}, true}, kMonitors, {{2070, 150, 3990, 1350}, 144, true}},
      {"its monitor gone: centred on the primary", {1920, 0, {100, 100, 1380, 900}, false}, primary_only,
       {{320, 120, 1600, 920}, 96, false}},
      {"off every screen: centred on its monitor", {0, 0, {5000, 5000, 6280, 5800}, false}, kMonitors,
       {{320, 120, 1600, 920}, 96, false}},
      {"partly off its monitor: moved in", {0, 0, {1000, 100, 2280, 900}, false}, kMonitors,
       {{640, 100, 1920, 900}, 96, false}},
      {"larger than the work area: shrunk", {1920, 0, {0, 0, 3000, 2000}, false}, kMonitors,
       {{1920, 0, 4800, 1560}, 144, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restore_placement(c.saved, c.monitors, kGrip), c.placed) << c.name;
  }
  EXPECT_FALSE(restore_placement({0, 0, {100, 100, 1380, 900}, false}, {}, kGrip));
}

TEST(WindowPlacement, AFrameSavedAndOpenedAgainKeepsItsSize) {
  // The error of converting must not grow from one start to the next.
  WindowPlacement placement{1920, 0, {101, 99, 1382, 901}, false};
  for (int start = 0; start < 5; ++start) {
    const auto placed = restore_placement(placement, kMonitors, kGrip);
    ASSERT_TRUE(placed);
    placement = placement_on(placed->frame, kMonitors[1], false);
    EXPECT_EQ(placement.frame.width(), 1281) << start;
    EXPECT_EQ(placement.frame.height(), 802) << start;
  }
}

}  // namespace
}  // namespace zf
