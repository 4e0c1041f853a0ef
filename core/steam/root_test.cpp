#include "core/steam/root.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "core/steam/root_places.hpp"

namespace zf::steam {
namespace {

namespace fs = std::filesystem;

// Clears every variable the discovery reads and restores them afterwards.
class RootTest : public ::testing::Test {
 protected:
  static constexpr const char* kVars[] = {"STEAM_ROOT", "STEAM_PATH", "HOME",         "USERPROFILE",
                                          "ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"};

  void SetUp() override {
    for (const char* name : kVars) {
      if (const char* value = getenv(name)) saved_.emplace_back(name, value);
      unsetenv(name);
    }
    dir_ = fs::temp_directory_path() / ("zf-root-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    for (const char* name : kVars) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    fs::remove_all(dir_);
  }

  fs::path folder(const std::string& name) {
    fs::create_directories(dir_ / name);
    return dir_ / name;
  }
  void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }

  fs::path dir_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(RootTest, NormalisesPaths) {
  setenv("HOME", "E:/Home/a", 1);
  EXPECT_EQ(normalize_root_path("~/Steam"), "E:/Home/a/Steam");
  setenv("HOME", "E:\\Home\\a", 1);
  EXPECT_EQ(normalize_root_path("~/Steam"), "E:\\Home\\a/Steam");
  EXPECT_EQ(normalize_root_path("//server//share///x//"), "/server/share/x");
  EXPECT_EQ(normalize_root_path("/"), "/");
  EXPECT_EQ(normalize_root_path("D:\\Games\\Steam\\"), "D:/Games/Steam");
}

TEST_F(RootTest, EnvironmentCandidatesAreDeduplicatedIgnoringCase) {
  setenv("STEAM_ROOT", "D:\\Games\\Steam\\", 1);
  setenv("STEAM_PATH", "d:/games/steam", 1);
  const auto list = root_candidates(false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], (RootCandidate{"D:/Games/Steam", RootSource::Env}));
}

TEST_F(RootTest, PlatformCandidatesNeedAHomeFolder) {
  setenv("STEAM_ROOT", "   ", 1);
  EXPECT_TRUE(root_candidates(false).empty());
  setenv("ProgramFiles", "C:\\PF", 1);
  setenv("LOCALAPPDATA", "C:/Users/u/AppData/Local", 1);
  const auto list = root_candidates(true, std::string("/home/u"));
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(list[0], (RootCandidate{"C:/Program Files (x86)/Steam", RootSource::Platform}));
  EXPECT_EQ(list[1], (RootCandidate{"C:/PF/Steam", RootSource::Platform}));
  EXPECT_EQ(list[2], (RootCandidate{"C:/Users/u/AppData/Local/Steam", RootSource::Platform}));
  // Then the platform's folders under the home folder (none on Windows).
  const auto places = home_steam_folders();
  ASSERT_EQ(list.size(), 3u + places.size());
  for (std::size_t i = 0; i < places.size(); ++i) EXPECT_EQ(list[3 + i].path, "/home/u/" + std::string(places[i]));
}

#ifndef _WIN32
TEST(HomeSteamFolders, LinuxInstallsAsPeopleHaveThem) {
  const auto places = home_steam_folders();
  EXPECT_EQ(std::vector<std::string_view>(places.begin(), places.end()),
            (std::vector<std::string_view>{".steam/steam", ".local/share/Steam",
                                           ".var/app/com.valvesoftware.Steam/.local/share/Steam",
                                           "snap/steam/common/.local/share/Steam"}));
}
#endif

TEST_F(RootTest, ScoresMarkers) {
  const auto only_login = folder("login");
  touch(only_login / "config/loginusers.vdf");
  auto score = score_root(only_login.string());
  EXPECT_EQ(score.score, 3u);
  EXPECT_EQ(score.markers, std::vector<std::string>{"loginusers.vdf"});

  const auto folders = folder("folders");
  touch(folders / "steamapps/libraryfolders.vdf");
  fs::create_directories(folders / "config");
  score = score_root(folders.string());
  EXPECT_EQ(score.score, 3u);
  EXPECT_EQ(score.markers, (std::vector<std::string>{"libraryfolders.vdf", "config/"}));

  const auto all = folder("all");
  touch(all / "config/loginusers.vdf");
  touch(all / "config/libraryfolders.vdf");
  touch(all / "appcache/appinfo.vdf");
  fs::create_directories(all / "userdata");
  score = score_root(all.string());
  EXPECT_EQ(score.score, 8u);
  EXPECT_EQ(score.markers, (std::vector<std::string>{"loginusers.vdf", "libraryfolders.vdf", "appinfo.vdf", "userdata/"}));

  const auto wrong = folder("wrong");
  fs::create_directories(wrong / "appcache/appinfo.vdf");
  touch(wrong / "userdata");
  EXPECT_EQ(score_root(wrong.string()).score, 0u);
}

TEST_F(RootTest, EarliestOfTheBestScoresWins) {
  const auto env_root = folder("env");
  touch(env_root / "config/loginusers.vdf");
  fs::create_directories(env_root / "userdata");  // 5
  const auto home = folder("home");
  const auto platform_root = home / ".steam/steam";
  touch(platform_root / "config/loginusers.vdf");
  fs::create_directories(platform_root / "userdata");  // 5
  setenv("STEAM_ROOT", env_root.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  auto found = discover_steam_root();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, env_root.string());
  EXPECT_EQ(found->source, RootSource::Env);

  touch(platform_root / "appcache/appinfo.vdf");  // 6
  found = discover_steam_root();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, platform_root.string());
  EXPECT_EQ(found->source, RootSource::Platform);
}

TEST_F(RootTest, FailsWhenNothingScores) {
  setenv("STEAM_ROOT", folder("empty").c_str(), 1);
  auto found = discover_steam_root();
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().code, "steam_root_not_found");
  EXPECT_EQ(found.error().detail, kSteamRootNotFoundDetail);
}

TEST_F(RootTest, InfoCarriesPathSourceAndMarkers) {
  const auto root = folder("info");
  touch(root / "config/loginusers.vdf");
  setenv("STEAM_PATH", (root.string() + "/").c_str(), 1);
  auto info = steam_root_info();
  ASSERT_TRUE(info);
  EXPECT_EQ(to_json_text(*info), R"({"path":")" + root.string() +
                                      R"(","source":"env","markers":{"score":3,"markers":["loginusers.vdf"]}})");
}

}  // namespace
}  // namespace zf::steam
