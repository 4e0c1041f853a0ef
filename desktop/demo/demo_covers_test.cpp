/*
 * Checks the generated cover drawings without touching the disk: where each one is placed, how
 * titles are wrapped and escaped, and how colours are converted. The placement test runs over the
 * real demo catalogue, so changes to that list can affect it, while the other two use fixed input.
 */
#include "desktop/demo/demo_covers.hpp"

#include <gtest/gtest.h>

#include <set>

namespace zf::demo {
namespace {

TEST(DemoCovers, EveryLibraryAppHasOneDrawingAtAPlaceTheClientUses) {
  const auto drawings = demo_cover_drawings();
  ASSERT_EQ(drawings.size(), demo_apps().size());
  std::set<std::string> places;
  // Pairs drawings and apps by index, which relies on the drawings keeping catalogue order.
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    const std::string path = drawings[i].path.generic_string();
    const std::string id = std::to_string(demo_apps()[i].appid);
    EXPECT_TRUE(path.ends_with(".jpg.svg") || path.ends_with(".png.svg")) << path;
    EXPECT_NE(path.find(id), std::string::npos) << path;
    EXPECT_TRUE(drawings[i].svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\"")) << path;
    // The exact app folder has to be tested before the looser hashed-folder pattern, which would
    // match it too.
    if (path.ends_with("/" + id + "/library_600x900.jpg.svg")) places.insert("app folder");
    else if (path.ends_with("/library_600x900.jpg.svg")) places.insert("hashed folder");
    else if (path.ends_with(id + "_library_600x900.jpg.svg")) places.insert("flat");
    else if (path.ends_with("/grid/" + id + "p.png.svg")) places.insert("grid");
    else if (path.ends_with("/" + id + "/header.jpg.svg")) places.insert("app folder header");
    else if (path.ends_with(id + "_header.jpg.svg")) places.insert("flat header");
    else ADD_FAILURE() << path;
  }
  // Needs at least 20 apps, since the two header places come up at the 10th and 20th.
  EXPECT_EQ(places.size(), 6u);
}

TEST(DemoCovers, TitlesAreEscapedAndWrapped) {
  DemoApp app{};
  app.appid = 10;
  app.name = "Tom & Jerry's <Very> Long \"Adventure\" Title With Many Words In It";
  app.name_zh = "汤姆和杰瑞的非常非常非常长的冒险故事标题";
  app.type = "Game";
  const std::string svg = cover_svg(app, CoverShape::Portrait);
  EXPECT_NE(svg.find("Tom &amp; Jerry&apos;s"), std::string::npos);
  EXPECT_NE(svg.find("&lt;Very&gt;"), std::string::npos);
  EXPECT_EQ(svg.find("<Very>"), std::string::npos);
  // The title wraps to five lines at width 16, so the fourth becomes "Title With Many…". The 20
  // Chinese characters fit into two lines and add no mark.
  EXPECT_NE(svg.find("…"), std::string::npos);
  EXPECT_NE(svg.find("汤姆和杰瑞的非常非常非"), std::string::npos);
}

TEST(DemoCovers, HslFollowsCss) {
  EXPECT_EQ(hsl_hex(0, 100, 50), "#ff0000");
  EXPECT_EQ(hsl_hex(120, 100, 25), "#008000");
  EXPECT_EQ(hsl_hex(240, 100, 50), "#0000ff");
  EXPECT_EQ(hsl_hex(0, 0, 100), "#ffffff");
  // Hue 370 must wrap round to 10.
  EXPECT_EQ(hsl_hex(370, 100, 50), hsl_hex(10, 100, 50));
}

}  // namespace
}  // namespace zf::demo
