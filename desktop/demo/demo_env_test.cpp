#include "desktop/demo/demo_env.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "core/nettest/scoped_env.hpp"
#include "core/platforms/collect.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/path_text.hpp"
#include "desktop/demo/demo_machine.hpp"

namespace zf::demo {
namespace {
namespace fs = std::filesystem;

class DemoDirTest : public ::testing::Test {
 protected:
  // Creates the one file find_demo_dir looks for. The temporary stream closes at the end of its
  // statement, so the file is complete before a test searches for it.
  void make_demo(const fs::path& dir) {
    fs::create_directories(dir / "steam" / "config");
    std::ofstream(dir / "steam" / "config" / "loginusers.vdf") << "\"users\"\n{\n}\n";
  }

  // Must stay declared before root_, which is initialised from it.
  zf::testing::TempDir temp_;
  const fs::path& root_ = temp_.path();
};

TEST_F(DemoDirTest, InstalledLayoutIsFound) {
  make_demo(root_ / "usr" / "share" / "zenfold" / "demo");
  // The executable itself is never created, because the lookup only uses its path.
  EXPECT_EQ(find_demo_dir(root_ / "usr" / "bin" / "zenfold"), root_ / "usr" / "share" / "zenfold" / "demo");
}

TEST_F(DemoDirTest, BuildTreeLayoutIsFound) {
  make_demo(root_ / "build" / "demo");
  EXPECT_EQ(find_demo_dir(root_ / "build" / "bin" / "zenfold"), root_ / "build" / "demo");
}

// Both layouts exist here, so the result depends on the candidate order in find_demo_dir.
TEST_F(DemoDirTest, InstalledLayoutWinsOverBuildTree) {
  make_demo(root_ / "share" / "zenfold" / "demo");
  make_demo(root_ / "demo");
  EXPECT_EQ(find_demo_dir(root_ / "bin" / "zenfold"), root_ / "share" / "zenfold" / "demo");
}

TEST_F(DemoDirTest, FolderWithoutSteamRootIsNotADemo) {
  // The steam folder alone isn't enough: without config/loginusers.vdf the candidate is passed
  // over.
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

// The launchers the platforms command reads on the demo machine, as the
// page's list of local launchers counts them: installed games per
// installedBy.
TEST(DemoEnvironment, EveryLauncherHasInstalledGamesOnTheDemo) {
#ifdef _WIN32
  GTEST_SKIP() << "only the Linux launcher discovery looks inside the demo's launchers folder";
#endif
  const zf::testing::TempDir dir;
  const fs::path demo = dir / "demo";
  ASSERT_TRUE(write_demo_machine(demo, demo).has_value());
  std::vector<std::unique_ptr<nettest::ScopedEnv>> scoped;
  for (const auto& [name, value] : demo_environment(demo)) {
    scoped.push_back(std::make_unique<nettest::ScopedEnv>(name, value));
  }
  // The computer's own folders stay out of it.
  scoped.push_back(std::make_unique<nettest::ScopedEnv>("HOME", path_to_utf8(dir / "home")));

  std::map<std::string, std::size_t> installed_by;
  std::vector<platforms::SourceBatch> batches = platforms::read_local_launchers();
  batches.push_back(platforms::collect_epic_games());
  for (const platforms::SourceBatch& batch : batches) {
    EXPECT_EQ(batch.note_kind, platforms::NoteKind::Info) << batch.note << " " << batch.note_detail;
    for (const platforms::PlatformGame& game : batch.games) {
      if (game.install) ++installed_by[std::string(platforms::launcher_key(game.install->launcher))];
    }
  }
  const std::map<std::string, std::size_t> expected = {
      {"amazon", 1}, {"battlenet", 3}, {"epic", 4}, {"gog", 2},    {"heroic", 2},
      {"itch", 2},   {"legendary", 1}, {"lutris", 2}, {"xbox", 2},
  };
  EXPECT_EQ(installed_by, expected);
}

}  // namespace
}  // namespace zf::demo
