#include "core/steam/screenshots.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/steam/kv_file.hpp"
#include "core/testing/symlink.hpp"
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

TEST_F(ScreenshotsTest, AShortcutsEntriesAreKeyedByEitherOfItsIds) {
  // The shortcut 0xf768ba3b: its 64-bit id and its plain app id, each with
  // a folder of that name, and another shortcut's 64-bit id beside them.
  constexpr std::uint32_t kShortcut = 0xf768ba3bu;
  const std::string wide = std::to_string((std::uint64_t{kShortcut} << 32) | 0x02000000u);
  const std::string plain = std::to_string(kShortcut);
  const std::string other = std::to_string((std::uint64_t{0xf768ba3cu} << 32) | 0x02000000u);
  const auto section = [](const std::string& id, const std::string& name) {
    return "\"" + id + "\" {\n" + entry("0", id + "/screenshots/" + name) + "}\n";
  };
  for (const auto& id : {wide, plain, other}) picture(id + "/screenshots/" + id + ".jpg");
  struct Case {
    std::string sections;
    std::uint32_t appid;
    std::vector<std::pair<std::string, std::string>> expected;  // key and file name
  };
  const Case cases[] = {
      {section(wide, wide + ".jpg"), kShortcut, {{"0", wide + "/screenshots/" + wide + ".jpg"}}},
      {section(plain, plain + ".jpg"), kShortcut, {{plain + "-0", plain + "/screenshots/" + plain + ".jpg"}}},
      // Both forms in one file: the 64-bit id's first, keys kept apart.
      {section(plain, plain + ".jpg") + section(wide, wide + ".jpg"),
       kShortcut,
       {{"0", wide + "/screenshots/" + wide + ".jpg"}, {plain + "-0", plain + "/screenshots/" + plain + ".jpg"}}},
      {section(other, other + ".jpg"), kShortcut, {}},
      // A Steam app is read under its app id only.
      {section(plain, plain + ".jpg") + section("570", "a.jpg"), 570, {{"0", "570/screenshots/a.jpg"}}},
  };
  picture("570/screenshots/a.jpg");
  for (const auto& c : cases) {
    index(c.sections);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& shot : read_screenshots(root(), kAccount, c.appid)) got.emplace_back(shot.key, shot.filename);
    EXPECT_EQ(got, c.expected) << c.sections;
  }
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

TEST_F(ScreenshotsTest, AGamesPictureFolderIsFoundOnlyInsideTheRemoteFolder) {
  picture("570/screenshots/a.jpg");
  zf::testing::write_file(folder() / "440" / "screenshots", "a file, not a folder");
  std::filesystem::create_directories(dir_ / "elsewhere");
  std::filesystem::create_directories(folder() / "620");
  std::filesystem::create_directories(folder() / "730");
  const bool links = zf::testing::make_symlink(dir_ / "elsewhere", folder() / "620" / "screenshots") &&
                     zf::testing::make_symlink(folder() / "570" / "screenshots", folder() / "730" / "screenshots");
  struct Case {
    std::uint64_t game_id;
    std::optional<std::filesystem::path> folder;  // none: refused with `error`
    ScreenshotFolderError error;
    bool needs_links;
  };
  const std::filesystem::path shots = folder() / "570" / "screenshots";
  const Case cases[] = {
      {570, shots, {}, false},
      {10, std::nullopt, ScreenshotFolderError::Missing, false},
      {440, std::nullopt, ScreenshotFolderError::Missing, false},
      {620, std::nullopt, ScreenshotFolderError::LeadsOutside, true},
      {730, shots, {}, true},  // a link to another game's folder stays inside
  };
  for (const auto& c : cases) {
    if (c.needs_links && !links) continue;
    const auto found = game_screenshot_folder(root(), kAccount, c.game_id);
    if (c.folder) {
      ASSERT_TRUE(found.has_value()) << c.game_id;
      EXPECT_EQ(*found, std::filesystem::canonical(*c.folder)) << c.game_id;
    } else {
      ASSERT_FALSE(found.has_value()) << c.game_id;
      EXPECT_EQ(found.error(), c.error) << c.game_id;
    }
  }
  EXPECT_EQ(game_screenshot_folder(root(), kAccount + 1, 570).error(), ScreenshotFolderError::Missing);
  if (!links) GTEST_SKIP() << zf::testing::kNoSymlinks;
}

TEST_F(ScreenshotsTest, ARemoteFolderThatIsALinkIsFollowed) {
  std::filesystem::create_directories(dir_ / "disk" / "570" / "screenshots");
  std::filesystem::create_directories(folder().parent_path());
  if (!zf::testing::make_symlink(dir_ / "disk", folder())) GTEST_SKIP() << zf::testing::kNoSymlinks;
  const auto found = game_screenshot_folder(root(), kAccount, 570);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, std::filesystem::canonical(dir_ / "disk" / "570" / "screenshots"));
}

}  // namespace
}  // namespace zf::steam
