#include "core/steam/screenshots.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/steam/kv_file.hpp"
#include "core/testing/temp_dir.hpp"

namespace zf::steam {
namespace {

constexpr std::uint32_t kAccount = 7;

class ScreenshotsTest : public ::testing::Test {
 protected:
  std::filesystem::path root() const { return dir_ / "Steam"; }
  std::filesystem::path folder() const { return screenshot_folder(root(), kAccount); }
  void index(const std::string& games) {
    zf::testing::write_file(root() / "userdata" / "7" / "760" / "screenshots.vdf",
                            "\"Screenshots\" {\n" + games + "\"shortcutnames\" { }\n}\n");
  }
  static std::string entry(const std::string& key, const std::string& file, const std::string& extra = "") {
    return "\"" + key + "\" { \"type\" \"1\" \"filename\" \"" + file + "\" " + extra + " }\n";
  }
  void picture(const std::string& relative) { zf::testing::write_file(folder() / relative, "\xFF\xD8\xFF picture"); }

  zf::testing::TempDir dir_;
};

TEST_F(ScreenshotsTest, EntriesWithTheirFilesCaptionsAndSizes) {
  index("\"570\" {\n" +
        entry("0", "570/screenshots/a.jpg",
              "\"thumbnail\" \"570/screenshots/thumbnails/a.jpg\" \"width\" \"1920\" \"height\" \"1080\" "
              "\"creation\" \"1700000000\" \"caption\" \"第一张\"") +
        entry("1", "570/screenshots/missing.jpg") +                    // no such file
        entry("2", "../../config/secret.jpg") +                         // leaves the folder
        entry("3", "570\\\\screenshots\\\\b.jpg", "\"thumbnail\" \"570/screenshots/thumbnails/gone.jpg\"") + "}\n" +
        "\"440\" {\n" + entry("0", "440/screenshots/c.jpg") + "}\n");
  picture("570/screenshots/a.jpg");
  picture("570/screenshots/thumbnails/a.jpg");
  picture("570/screenshots/b.jpg");
  picture("440/screenshots/c.jpg");
  zf::testing::write_file(root() / "userdata" / "7" / "config" / "secret.jpg", "not a screenshot");

  const auto parsed = read_kv_file(root() / "userdata" / "7" / "760" / "screenshots.vdf");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(screenshots_of(*parsed, 570).size(), 4u);
  const auto shots = read_screenshots(root(), kAccount, 570);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0], (Screenshot{"0", "570/screenshots/a.jpg", "570/screenshots/thumbnails/a.jpg", 1920, 1080,
                                  1700000000, "第一张"}));
  EXPECT_EQ(shots[1].key, "3");
  EXPECT_EQ(shots[1].filename, "570/screenshots/b.jpg");  // backslashes as written on Windows
  EXPECT_EQ(shots[1].thumbnail, std::nullopt);             // its thumbnail is missing
  EXPECT_EQ(shots[1].caption, std::nullopt);
  EXPECT_EQ(read_screenshots(root(), kAccount, 440).size(), 1u);
  EXPECT_TRUE(read_screenshots(root(), kAccount, 10).empty());
  EXPECT_TRUE(read_screenshots(root(), kAccount + 1, 570).empty());
}

TEST_F(ScreenshotsTest, OnlyFilesInsideTheFolder) {
  picture("570/screenshots/a.jpg");
  zf::testing::write_file(root() / "userdata" / "7" / "config" / "localconfig.vdf", "private");
  EXPECT_TRUE(screenshot_file(folder(), "570/screenshots/a.jpg").has_value());
  for (const char* name : {"", "../../config/localconfig.vdf", "570/../../../config/localconfig.vdf", "570",
                           "570/screenshots"}) {
    EXPECT_EQ(screenshot_file(folder(), name), std::nullopt) << name;
  }
  const auto absolute = (root() / "userdata" / "7" / "config" / "localconfig.vdf").generic_string();
  EXPECT_EQ(screenshot_file(folder(), absolute), std::nullopt);
  // A link inside the folder that points out of it.
  std::error_code error;
  std::filesystem::create_symlink(root() / "userdata" / "7" / "config" / "localconfig.vdf", folder() / "570" / "link.jpg",
                                  error);
  if (!error) {
    EXPECT_EQ(screenshot_file(folder(), "570/link.jpg"), std::nullopt);
  }
}

}  // namespace
}  // namespace zf::steam
