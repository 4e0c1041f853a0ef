// storage through the dispatcher on a fixture machine: a Steam library with
// one installed game, an Epic launcher manifest and Heroic's GOG store with
// two installed games, one without a recorded size.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/testing/temp_dir.hpp"
#include "core/testing/vdf_text.hpp"
#include "core/util/path_text.hpp"
#include "desktop/src/lib/commands/command_machine_test.hpp"
#include "desktop/src/lib/dispatcher.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;
using nettest::ScopedEnv;

class StorageCommand : public CommandMachineTest {
 protected:
  void SetUp() override {
    write("Steam/config/loginusers.vdf", "\"users\" {}\n");
    write("Steam/steamapps/libraryfolders.vdf", "\"libraryfolders\" { \"0\" { \"path\" \"" +
                                                    zf::testing::vdf_path_text(dir_.path() / "Steam") + "\" } }\n");
    write("Steam/steamapps/appmanifest_570.acf",
          "\"AppState\" { \"appid\" \"570\" \"installdir\" \"dota\" \"SizeOnDisk\" \"3000\" }\n");
    write("EpicGames/Fortnite/game.bin", "epic");
    write("ProgramData/Epic/EpicGamesLauncher/Data/Manifests/A1.item",
          to_json_text(Json{{"AppName", "Fortnite"},
                            {"CatalogNamespace", "fn"},
                            {"CatalogItemId", "4fe75bbc5a674f4f9b356b5c90567da5"},
                            {"DisplayName", "Fortnite"},
                            {"InstallLocation", path_to_utf8(dir_.path() / "EpicGames/Fortnite")},
                            {"InstallSize", 5000}}));
    write("Games/Heroic/Witcher 3/game.bin", "gog");
    write("Games/Heroic/HoMM 3/game.bin", "gog");
    Json installed = Json::array();
    installed.push_back(Json{{"appName", "1207664663"},
                             {"install_path", path_to_utf8(dir_.path() / "Games/Heroic/Witcher 3")},
                             {"install_size", "1 GiB"},
                             {"is_dlc", false}});
    installed.push_back(Json{{"appName", "1207658787"},
                             {"install_path", path_to_utf8(dir_.path() / "Games/Heroic/HoMM 3")},
                             {"is_dlc", false}});
    write("config/heroic/gog_store/installed.json", to_json_text(Json{{"installed", installed}}));
    fs::create_directories(dir_.path() / "home");
  }

  // The storage answer, with every drive's figures checked and then left out.
  Json storage() {
    std::optional<CommandReply> reply;
    EXPECT_TRUE(dispatch_command("storage", Json::object(), [&](CommandReply r) { reply = std::move(r); },
                                 DispatchEnvironment{}));
    EXPECT_TRUE(reply && reply->kind == ReplyKind::Success) << (reply ? reply->text : "no reply");
    if (!reply) return nullptr;
    Json answer = Json::parse(reply->text);
    for (const char* list : {"folders", "launcherFolders"}) {
      for (Json& folder : answer[list]) {
        const fs::path path = path_from_utf8(folder["path"].get<std::string>());
        EXPECT_EQ(folder["totalBytes"], fs::space(path).capacity) << folder.dump();
        EXPECT_LE(folder["freeBytes"].get<std::uint64_t>(), folder["totalBytes"].get<std::uint64_t>());
        folder.erase("totalBytes");
        folder.erase("freeBytes");
      }
    }
    return answer;
  }

  Json launcher_folders() const {
    return Json::array(
        {{{"launcher", "epic"},
          {"path", path_to_utf8(dir_.path() / "EpicGames")},
          {"games", Json::array({"epic|fn:4fe75bbc5a674f4f9b356b5c90567da5"})},
          {"gamesBytes", 5000},
          {"gamesWithoutSize", 0}},
         {{"launcher", "heroic"},
          {"path", path_to_utf8(dir_.path() / "Games" / "Heroic")},
          {"games", Json::array({"gog|1207658787", "gog|1207664663"})},
          {"gamesBytes", 1073741824},
          {"gamesWithoutSize", 1}}});
  }

};

TEST_F(StorageCommand, ListsTheLaunchersFoldersAfterSteamsOwn) {
  const Json answer = storage();
  std::vector<std::string> keys;
  for (const auto& [key, value] : answer.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"folders", "launcherFolders", "notes"}));
  ASSERT_EQ(answer["folders"].size(), 1u);
  EXPECT_EQ(answer["folders"][0]["games"], Json::array({570}));
  EXPECT_EQ(answer["folders"][0]["gamesBytes"], 3000);
  EXPECT_EQ(answer["launcherFolders"], launcher_folders());
  EXPECT_EQ(answer["notes"], Json::array());
}

TEST_F(StorageCommand, WithoutSteamTheLaunchersFoldersStillAnswer) {
  fs::remove_all(dir_.path() / "Steam");
  const Json answer = storage();
  EXPECT_EQ(answer["folders"], Json::array());
  EXPECT_EQ(answer["launcherFolders"], launcher_folders());
  EXPECT_EQ(answer["notes"], Json::array());
}

}  // namespace
}  // namespace zf
