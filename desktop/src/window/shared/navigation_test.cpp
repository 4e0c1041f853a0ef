#include "desktop/src/window/shared/navigation.hpp"

#include <gtest/gtest.h>

namespace zf {
namespace {

struct NavigationCase {
  const char* name;
  NavigationRequest request;
  NavigationChoice expected;
};

TEST(Navigation, KeepsTheWindowOnItsOrigin) {
  auto link = [](const char* url, bool new_window, bool ctrl = false, bool shift = false, bool alt = false,
                 unsigned button = 1) {
    NavigationRequest r;
    r.url = url;
    r.new_window = new_window;
    r.link_click = true;
    r.mouse_button = button;
    r.ctrl = ctrl;
    r.shift = shift;
    r.alt = alt;
    return r;
  };
  NavigationRequest load;
  load.url = "zf://app/index.html";
  NavigationRequest reload_deep;
  reload_deep.url = "zf://APP/library";
  NavigationRequest dropped;
  dropped.url = "file:///home/user/export.json";
  NavigationRequest scripted_open;
  scripted_open.url = "https://store.steampowered.com/";
  scripted_open.new_window = true;
  NavigationRequest other_origin;
  other_origin.url = "zf://other/index.html";

  const NavigationCase cases[] = {
      {"start", load, NavigationChoice::Allow},
      {"deep path, host case", reload_deep, NavigationChoice::Allow},
      {"same-origin link", link("zf://app/settings", false), NavigationChoice::Allow},
      {"dropped file", dropped, NavigationChoice::Ignore},
      {"other custom origin", other_origin, NavigationChoice::Ignore},
      {"plain link away", link("https://store.steampowered.com/", false), NavigationChoice::Ignore},
      {"target _blank", link("https://store.steampowered.com/app/570/", true), NavigationChoice::OpenExternally},
      {"ctrl click", link("https://steamcommunity.com/", false, true), NavigationChoice::OpenExternally},
      {"shift click", link("http://example.org/", false, false, true), NavigationChoice::OpenExternally},
      {"mailto in new window", link("mailto:someone@example.org", true), NavigationChoice::OpenExternally},
      {"tel with ctrl", link("tel:+100", false, true), NavigationChoice::OpenExternally},
      {"alt click", link("https://example.org/", true, false, false, true), NavigationChoice::Ignore},
      {"middle button", link("https://example.org/", true, false, false, false, 2), NavigationChoice::Ignore},
      {"javascript scheme", link("javascript:alert(1)", true), NavigationChoice::Ignore},
      {"file scheme", link("file:///etc/passwd", true), NavigationChoice::Ignore},
      {"window.open", scripted_open, NavigationChoice::Ignore},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(decide_navigation(row.request, "zf://app"), row.expected) << row.name;
  }
}

TEST(OriginOf, TakesSchemeAndAuthority) {
  EXPECT_EQ(origin_of("zf://app/index.html"), "zf://app");
  EXPECT_EQ(origin_of("HTTP://LocalHost:5273/x?y#z"), "http://localhost:5273");
  EXPECT_EQ(origin_of("zf://app?x"), "zf://app");
  EXPECT_FALSE(origin_of("about:blank"));
  EXPECT_FALSE(origin_of("file:///etc/passwd"));
  EXPECT_FALSE(origin_of("://x"));
  EXPECT_FALSE(origin_of(""));
}

}  // namespace
}  // namespace zf
