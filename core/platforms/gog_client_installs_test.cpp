#include "core/platforms/gog_client_installs.hpp"

#include <gtest/gtest.h>

#include "core/util/path_text.hpp"

namespace zf::platforms {
namespace {

TEST(GogClientInstalls, EntryGivesAnInstalledGogGame) {
  const RegistryValues values = {{"gameID", "1207664663"},
                                 {"gameName", "The Witcher 3"},
                                 {"path", "C:\\GOG Games\\The Witcher 3"},
                                 {"exe", "C:\\GOG Games\\The Witcher 3\\bin\\witcher3.exe"},
                                 {"dependsOn", ""},
                                 {"buildId", "5"}};
  const auto game = gog_client_game("1207664663", values, "");
  ASSERT_TRUE(game);
  EXPECT_EQ(game->media_key, "gog|1207664663");
  EXPECT_EQ(game->title, "The Witcher 3");
  ASSERT_TRUE(game->install);
  EXPECT_EQ(game->install->launcher, Launcher::GogGalaxy);
  EXPECT_EQ(game->install->app_name, "1207664663");
  EXPECT_EQ(game->install_dir, path_from_utf8("C:\\GOG Games\\The Witcher 3"));
}

TEST(GogClientInstalls, NameFromTheInfoFileAndDlcLeftOut) {
  const auto named = gog_client_game("42", {{"path", "D:\\G"}}, R"({"gameId":"42","name":"信息文件里的名字",
      "playTasks":[{"isPrimary":true,"path":"game.exe","type":"FileTask"}]})");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->media_key, "gog|42");
  EXPECT_EQ(named->title, "信息文件里的名字");
  EXPECT_FALSE(gog_client_game("43", {{"gameID", "43"}, {"dependsOn", "42"}}, ""));
  EXPECT_FALSE(gog_client_game("", {}, ""));
  EXPECT_EQ(gog_client_game("44", {{"gameID", "44"}}, "{broken")->title, "");
}

}  // namespace
}  // namespace zf::platforms
