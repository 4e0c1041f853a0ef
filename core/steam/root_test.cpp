/*
 * Tests root discovery against files in a temporary directory and the environment variables it
 * reads. The fixture clears those variables before a test and puts them back after it, so that
 * values from the machine do not leak in. The tests build a tree with folder and touch, point
 * variables at it, and check normalising, candidate order, scoring and the final choice. The
 * environment belongs to the whole process, so tests that change it must not run at the same time
 * in one process.
 */
#include "core/steam/root.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "core/steam/root_places.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/env.hpp"

namespace zf::steam {
namespace {

namespace fs = std::filesystem;

// Clears every variable the discovery reads and restores them afterwards.
class RootTest : public ::testing::Test {
 protected:
  // A variable that discovery reads but this list lacks would keep the machine's own value during
  // the tests.
  static constexpr const char* kVars[] = {"STEAM_ROOT", "STEAM_PATH", "HOME",         "USERPROFILE",
                                          "ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"};

  void SetUp() override {
    for (const char* name : kVars) {
      // Saved before it is cleared. A nullopt is kept as well, so TearDown clears that variable
      // again.
      saved_.emplace_back(name, env_var(name));
      set_env_var(name, std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) set_env_var(name, value);
  }

  fs::path folder(const std::string& name) {
    fs::create_directories(dir_ / name);
    return dir_ / name;
  }
  // Creates the parent folders first, because opening an ofstream does not. The content is
  // arbitrary: scoring asks only for a regular file.
  void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }

  zf::testing::TempDir temp_;
  // Refers into temp_, so it must be declared after it: members are initialised in declaration
  // order.
  const fs::path& dir_ = temp_.path();
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(RootTest, NormalisesPaths) {
  set_env_var("HOME", "E:/Home/a");
  EXPECT_EQ(normalize_root_path("~/Steam"), "E:/Home/a/Steam");
  // The backslashes of HOME survive, since "~" is replaced only after the text's own backslashes
  // were turned.
  set_env_var("HOME", "E:\\Home\\a");
  EXPECT_EQ(normalize_root_path("~/Steam"), "E:\\Home\\a/Steam");
  // The leading pair is folded like the inner runs, and the trailing pair disappears entirely.
  EXPECT_EQ(normalize_root_path("//server//share///x//"), "/server/share/x");
  EXPECT_EQ(normalize_root_path("/"), "/");
  EXPECT_EQ(normalize_root_path("D:\\Games\\Steam\\"), "D:/Games/Steam");
}

TEST_F(RootTest, EnvironmentCandidatesAreDeduplicatedIgnoringCase) {
  set_env_var("STEAM_ROOT", "D:\\Games\\Steam\\");
  // Differs from STEAM_ROOT in case, separators and the trailing slash, and still counts as the
  // same folder. The spelling added first is the one kept.
  set_env_var("STEAM_PATH", "d:/games/steam");
  const auto list = root_candidates(false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], (RootCandidate{"D:/Games/Steam", RootSource::Env}));
}

TEST_F(RootTest, PlatformCandidatesNeedAHomeFolder) {
  // Spaces alone count as blank, so this adds no Env entry.
  set_env_var("STEAM_ROOT", "   ");
  EXPECT_TRUE(root_candidates(false).empty());
  set_env_var("ProgramFiles", "C:\\PF");
  set_env_var("LOCALAPPDATA", "C:/Users/u/AppData/Local");
  const auto list = root_candidates(true, std::string("/home/u"));
  ASSERT_GE(list.size(), 3u);
  // ProgramFiles(x86) was cleared by the fixture, so the built-in default path appears here.
  EXPECT_EQ(list[0], (RootCandidate{"C:/Program Files (x86)/Steam", RootSource::Platform}));
  EXPECT_EQ(list[1], (RootCandidate{"C:/PF/Steam", RootSource::Platform}));
  EXPECT_EQ(list[2], (RootCandidate{"C:/Users/u/AppData/Local/Steam", RootSource::Platform}));
  // Then the platform's folders under the home folder (none on Windows).
  const auto places = home_steam_folders();
  ASSERT_EQ(list.size(), 3u + places.size());
  for (std::size_t i = 0; i < places.size(); ++i) EXPECT_EQ(list[3 + i].path, "/home/u/" + std::string(places[i]));
}

TEST_F(RootTest, ScoresMarkers) {
  const auto only_login = folder("login");
  touch(only_login / "config/loginusers.vdf");
  auto score = score_root(only_login.generic_string());
  EXPECT_EQ(score.score, 3u);
  EXPECT_EQ(score.markers, std::vector<std::string>{"loginusers.vdf"});

  const auto folders = folder("folders");
  touch(folders / "steamapps/libraryfolders.vdf");
  // Adds its point because the score is still 2 at that stage: 2 + 1 = 3.
  fs::create_directories(folders / "config");
  score = score_root(folders.generic_string());
  EXPECT_EQ(score.score, 3u);
  EXPECT_EQ(score.markers, (std::vector<std::string>{"libraryfolders.vdf", "config/"}));

  // 3 + 2 + 1 + 2 = 8. The config folder exists too, but is not listed because the score is
  // already above 2.
  const auto all = folder("all");
  touch(all / "config/loginusers.vdf");
  touch(all / "config/libraryfolders.vdf");
  touch(all / "appcache/appinfo.vdf");
  fs::create_directories(all / "userdata");
  score = score_root(all.generic_string());
  EXPECT_EQ(score.score, 8u);
  EXPECT_EQ(score.markers, (std::vector<std::string>{"loginusers.vdf", "libraryfolders.vdf", "appinfo.vdf", "userdata/"}));

  // Right names but wrong kinds: a folder called appinfo.vdf and a file called userdata must not
  // count.
  const auto wrong = folder("wrong");
  fs::create_directories(wrong / "appcache/appinfo.vdf");
  touch(wrong / "userdata");
  EXPECT_EQ(score_root(wrong.generic_string()).score, 0u);
}

TEST_F(RootTest, EarliestOfTheBestScoresWins) {
  const auto env_root = folder("env");
  touch(env_root / "config/loginusers.vdf");
  fs::create_directories(env_root / "userdata");  // 5
  // The first default install folder, moved here through its variable.
  const auto home = folder("home");
  const auto platform_root = home / "Steam";
  touch(platform_root / "config/loginusers.vdf");
  fs::create_directories(platform_root / "userdata");  // 5
  set_env_var("STEAM_ROOT", env_root.generic_string());
  // Without a home folder the default install folders would not be candidates, and platform_root
  // would never be scored.
  set_env_var("HOME", home.generic_string());
  set_env_var("ProgramFiles(x86)", home.generic_string());
  auto found = discover_steam_root();
  ASSERT_TRUE(found);
  // Both folders have 5 points, and STEAM_ROOT comes first in the list.
  EXPECT_EQ(found->path, env_root.generic_string());
  EXPECT_EQ(found->source, RootSource::Env);

  // 6 against 5: a higher score beats the earlier position, even that of an environment entry.
  touch(platform_root / "appcache/appinfo.vdf");  // 6
  found = discover_steam_root();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, platform_root.generic_string());
  EXPECT_EQ(found->source, RootSource::Platform);
}

TEST_F(RootTest, FailsWhenNothingScores) {
  // No home variable is set, so the default install folders are not tried, and this folder scores
  // 0.
  set_env_var("STEAM_ROOT", folder("empty").generic_string());
  auto found = discover_steam_root();
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().code, "steam_root_not_found");
  EXPECT_EQ(found.error().detail, kSteamRootNotFoundDetail);
}

TEST_F(RootTest, InfoCarriesPathSourceAndMarkers) {
  const auto root = folder("info");
  touch(root / "config/loginusers.vdf");
  // The added slash must be gone from the path in the JSON.
  set_env_var("STEAM_PATH", root.generic_string() + "/");
  auto info = steam_root_info();
  ASSERT_TRUE(info);
  // Compares the whole text, so key order counts too. The score stays 3 although config/ exists,
  // since loginusers.vdf alone already exceeds 2.
  EXPECT_EQ(to_json_text(*info), R"({"path":")" + root.generic_string() +
                                      R"(","source":"env","markers":{"score":3,"markers":["loginusers.vdf"]}})");
}

}  // namespace
}  // namespace zf::steam
