#include "desktop/demo/demo_env.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/testing/temp_dir.hpp"
#include "core/util/path_text.hpp"

namespace zf::demo {
namespace {
namespace fs = std::filesystem;

class DemoDirTest : public ::testing::Test {
 protected:
  void make_demo(const fs::path& dir) {
    fs::create_directories(dir / "steam" / "config");
    std::ofstream(dir / "steam" / "config" / "loginusers.vdf") << "\"users\"\n{\n}\n";
  }

  zf::testing::TempDir temp_;
  const fs::path& root_ = temp_.path();
};

TEST_F(DemoDirTest, InstalledLayoutIsFound) {
  make_demo(root_ / "usr" / "share" / "zenfold" / "demo");
  EXPECT_EQ(find_demo_dir(root_ / "usr" / "bin" / "zenfold"), root_ / "usr" / "share" / "zenfold" / "demo");
}

TEST_F(DemoDirTest, BuildTreeLayoutIsFound) {
  make_demo(root_ / "build" / "demo");
  EXPECT_EQ(find_demo_dir(root_ / "build" / "bin" / "zenfold"), root_ / "build" / "demo");
}

TEST_F(DemoDirTest, InstalledLayoutWinsOverBuildTree) {
  make_demo(root_ / "share" / "zenfold" / "demo");
  make_demo(root_ / "demo");
  EXPECT_EQ(find_demo_dir(root_ / "bin" / "zenfold"), root_ / "share" / "zenfold" / "demo");
}

TEST_F(DemoDirTest, FolderWithoutSteamRootIsNotADemo) {
  fs::create_directories(root_ / "demo" / "steam");
  EXPECT_EQ(find_demo_dir(root_ / "bin" / "zenfold"), std::nullopt);
}

TEST(DemoEnvironment, PointsTheReadersIntoTheDemoFolder) {
  const fs::path demo = "/opt/zf/demo";
  const auto vars = demo_environment(demo);
  // Joined with the system's own separator (a backslash on Windows).
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"STEAM_ROOT", path_to_utf8(demo / "steam")},
      {"ProgramData", path_to_utf8(demo / "ProgramData")},
      {"LEGENDARY_CONFIG_PATH", path_to_utf8(demo / "legendary")},
      {"ZF_LAUNCHERS_HOME", path_to_utf8(demo / "launchers")},
      {"ZF_DEMO", "1"},
  };
  EXPECT_EQ(vars, expected);
}

}  // namespace
}  // namespace zf::demo
