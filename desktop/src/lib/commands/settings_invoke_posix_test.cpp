// `zenfold invoke settings` and `update_settings` as separate processes: the
// stored Steam folder is what every later command reads, a folder that is
// not Steam's is refused, and two processes changing different keys at once
// keep both changes.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/testing/temp_dir.hpp"
#include "core/util/json.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;

struct Invocation {
  int status = -1;
  std::string out;
};

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class SettingsInvoke : public ::testing::Test {
 protected:
  void SetUp() override {
    // A Steam folder with one installed game.
    const fs::path steam = dir_ / "MySteam";
    zf::testing::write_file(steam / "config/loginusers.vdf", "\"users\" {}\n");
    zf::testing::write_file(steam / "steamapps/libraryfolders.vdf",
                            fmt::format("\"libraryfolders\" {{ \"0\" {{ \"path\" \"{}\" \"apps\" {{ \"570\" \"1\" }} }} }}\n",
                                        steam.string()));
    zf::testing::write_file(steam / "steamapps/appmanifest_570.acf",
                            "\"AppState\" { \"appid\" \"570\" \"name\" \"Dota 2\" \"installdir\" \"dota\" }\n");
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "NotSteam/games");
  }

  // The program with a home of this test's own, where discovery finds no
  // Steam; `steam_root` sets STEAM_ROOT.
  Invocation invoke(const std::string& name, const std::string& args, const std::string& tag = "out",
                    const std::optional<std::string>& steam_root = std::nullopt) const {
    const fs::path out = dir_ / (tag + ".txt");
    const std::string command = fmt::format(
        "env -u STEAM_PATH {} HOME={} XDG_CONFIG_HOME={} {} invoke {} {} > {} 2>/dev/null",
        steam_root ? "STEAM_ROOT=" + quoted(*steam_root) : std::string("-u STEAM_ROOT"), quoted((dir_ / "home").string()),
        quoted((dir_ / "config").string()), quoted((fs::path(ZF_BIN_DIR) / "zenfold").string()), name, quoted(args),
        quoted(out.string()));
    Invocation result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    result.out = text.str();
    return result;
  }
  std::string steam() const { return (dir_ / "MySteam").generic_string(); }

  zf::testing::TempDir dir_;
};

TEST_F(SettingsInvoke, TheChosenSteamFolderIsUsedByLaterCommands) {
  auto before = invoke("library", "{}");
  EXPECT_EQ(before.status, 1);
  EXPECT_NE(before.out.find("steam_root_not_found"), std::string::npos);

  auto chosen = invoke("update_settings", Json{{"steamRoot", steam() + "/"}}.dump());
  ASSERT_EQ(chosen.status, 0) << chosen.out;
  EXPECT_EQ(Json::parse(chosen.out)["steamRoot"], steam());

  auto library = invoke("library", "{}");
  ASSERT_EQ(library.status, 0) << library.out;
  EXPECT_NE(library.out.find("\"Dota 2\""), std::string::npos);
  auto root = invoke("steam_root", "{}");
  ASSERT_EQ(root.status, 0);
  EXPECT_EQ(Json::parse(root.out)["source"], "chosen");

  // STEAM_ROOT still wins over the choice.
  auto overridden = invoke("library", "{}", "out", (dir_ / "NotSteam").string());
  EXPECT_EQ(overridden.status, 1);
}

TEST_F(SettingsInvoke, AFolderThatIsNotSteamsIsRefusedAndNothingIsWritten) {
  auto refused = invoke("update_settings", Json{{"steamRoot", (dir_ / "NotSteam").string()}}.dump());
  EXPECT_EQ(refused.status, 1);
  const auto error = Json::parse(refused.out);
  EXPECT_EQ(error["code"], "invalid_steam_root");
  EXPECT_NE(error["detail"].get<std::string>().find("Steam 的安装文件夹"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "config/zenfold/settings.json"));

  auto unknown = invoke("update_settings", R"({"colour":"red"})");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "invalid args `colour` for command `update_settings`: unknown setting\n");
  auto wrong = invoke("update_settings", R"({"hidden":"steam:1"})");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_FALSE(fs::exists(dir_ / "config/zenfold/settings.json"));

  auto settings = invoke("settings", "{}");
  EXPECT_EQ(settings.out, R"({"steamRoot":null,"favourites":[],"hidden":[],"theme":null,"steamAccount":null})"
                          "\n");
}

// The demo machine beside the program (the build's demo folder) for the rest
// of the process; nothing is written to the settings file.
TEST_F(SettingsInvoke, OpenDemoNamesTheDemoMachineAndStoresNothing) {
  auto demo = invoke("open_demo", "{}");
  ASSERT_EQ(demo.status, 0) << demo.out;
  const Json root = Json::parse(demo.out);
  EXPECT_EQ(root["source"], "demo");
  EXPECT_TRUE(root["path"].get<std::string>().ends_with("/demo/steam")) << root;
  EXPECT_GT(root["markers"]["score"].get<int>(), 0);
  EXPECT_FALSE(fs::exists(dir_ / "config/zenfold/settings.json"));
}

TEST_F(SettingsInvoke, TheChosenAccountIsWhatTheSteamCommandsRead) {
  // It is also the account library_sources names; steam_accounts and storage
  // list every account and library folder.
  // Account 1 logged in last and played 10; account 2 played 20 and has a
  // collection and an achievement cache of its own.
  const fs::path root = dir_ / "MySteam";
  zf::testing::write_file(root / "config/loginusers.vdf",
                          "\"users\" { \"76561197960265729\" { \"MostRecent\" \"1\" \"Timestamp\" \"9\" }"
                          " \"76561197960265730\" { \"Timestamp\" \"5\" } }\n");
  const auto play = [&](int account, int appid) {
    zf::testing::write_file(root / "userdata" / std::to_string(account) / "config/localconfig.vdf",
                            fmt::format("\"UserLocalConfigStore\" {{ \"Software\" {{ \"Valve\" {{ \"Steam\" {{ \"apps\" {{"
                                        " \"{}\" {{ \"Playtime\" \"7\" }} }} }} }} }} }}\n",
                                        appid));
  };
  play(1, 10);
  play(2, 20);
  zf::testing::write_file(root / "userdata/2/config/cloudstorage/cloud-storage-namespace-1.json",
                          R"([["user-collections.uc-a",{"key":"user-collections.uc-a","timestamp":5,)"
                          R"("value":"{\"id\":\"uc-a\",\"name\":\"Two\",\"added\":[20],\"removed\":[]}"}]])");
  const auto appids = [&] {
    std::vector<int> ids;
    for (const auto& game : Json::parse(invoke("library", "{}", "out", steam()).out)) ids.push_back(game["appid"]);
    return ids;
  };
  EXPECT_EQ(appids(), (std::vector<int>{10, 570}));
  auto chosen = invoke("update_settings", R"({"steamAccount":"76561197960265730"})");
  ASSERT_EQ(chosen.status, 0) << chosen.out;
  EXPECT_EQ(appids(), (std::vector<int>{20, 570}));
  const auto collections = Json::parse(invoke("collections", "{}", "out", steam()).out);
  ASSERT_EQ(collections.size(), 1u);
  EXPECT_EQ(collections[0]["name"], "Two");
  const auto sources = Json::parse(invoke("library_sources", "{}", "out", steam()).out);
  EXPECT_EQ(sources, Json::parse(R"({"account":"76561197960265730","licences":"missing","ownedGames":0,)"
                                 R"("packagesMissing":0,"appsUnknown":0})"));
  // null keeps the login account.
  ASSERT_EQ(invoke("update_settings", R"({"steamAccount":null})").status, 0);
  EXPECT_EQ(appids(), (std::vector<int>{10, 570}));
  EXPECT_EQ(Json::parse(invoke("library_sources", "{}", "out", steam()).out)["account"], "76561197960265729");

  EXPECT_EQ(Json::parse(invoke("steam_accounts", "{}", "out", steam()).out),
            Json::parse(R"([{"steamId":"76561197960265729","personaName":null,"mostRecent":true},)"
                        R"({"steamId":"76561197960265730","personaName":null,"mostRecent":false}])"));
  const auto storage = Json::parse(invoke("storage", "{}", "out", steam()).out);
  ASSERT_EQ(storage["folders"].size(), 1u);
  EXPECT_EQ(storage["folders"][0]["games"], Json::array({570}));
  EXPECT_EQ(storage["folders"][0]["gamesBytes"], 0);
  EXPECT_TRUE(storage["folders"][0]["totalBytes"].is_number());
  EXPECT_EQ(storage["notes"], Json::array());
}

TEST_F(SettingsInvoke, TwoProcessesChangingDifferentKeysAtOnceKeepBoth) {
  std::thread first([&] { invoke("update_settings", R"({"favourites":["steam:570"]})", "first"); });
  std::thread second([&] { invoke("update_settings", R"({"theme":"light"})", "second"); });
  first.join();
  second.join();
  auto settings = invoke("settings", "{}");
  ASSERT_EQ(settings.status, 0);
  const auto values = Json::parse(settings.out);
  EXPECT_EQ(values["favourites"], Json::array({"steam:570"}));
  EXPECT_EQ(values["theme"], "light");
}

TEST_F(SettingsInvoke, ADamagedFileGivesTheDefaultsAndANote) {
  zf::testing::write_file(dir_ / "config/zenfold/settings.json", "{oops");
  fs::permissions(dir_ / "config/zenfold/settings.json", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(dir_ / "config/zenfold", fs::perms::owner_all);
  const std::string command =
      fmt::format("env -u STEAM_ROOT HOME={} XDG_CONFIG_HOME={} {} invoke settings 2>&1 >/dev/null",
                  quoted((dir_ / "home").string()), quoted((dir_ / "config").string()),
                  quoted((fs::path(ZF_BIN_DIR) / "zenfold").string()));
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string err;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) err.append(buffer, n);
  ::pclose(pipe);
  EXPECT_NE(err.find("settings.json.bad"), std::string::npos) << err;
  EXPECT_TRUE(fs::exists(dir_ / "config/zenfold/settings.json.bad"));
}

}  // namespace
}  // namespace zf
