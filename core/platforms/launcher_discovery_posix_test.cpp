// The Linux places of the launchers that also come from Flathub: the native
// folder first, then the sandbox's.
#include <gtest/gtest.h>

#include "core/platforms/heroic_stores.hpp"
#include "core/platforms/lutris_library.hpp"
#include "core/platforms/sqlite_test_support.hpp"
#include "core/platforms/test_support.hpp"

namespace zf::platforms {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::TestDatabase;

TEST(LauncherDiscovery, LutrisInTheFlatpakSandboxWhenNotNative) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path().string());
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  TestDatabase db(dir.path() / ".var/app/net.lutris.Lutris/data/lutris/pga.db");
  db.exec("CREATE TABLE games(id INTEGER PRIMARY KEY, name TEXT, installed INTEGER);"
          "INSERT INTO games VALUES (1, 'Flatpak Game', 1);");
  db.close();
  const SourceBatch batch = read_lutris_library();
  ASSERT_EQ(batch.games.size(), 1u) << batch.note;
  EXPECT_EQ(batch.games[0].title, "Flatpak Game");
}

TEST(LauncherDiscovery, LutrisDatabaseWhereItsSettingsSay) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path().string());
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  const auto elsewhere = dir.path() / "disk/lutris.db";
  dir.write(".config/lutris/lutris.conf", "[lutris]\npga_path = " + elsewhere.string() + "\n");
  for (const auto& [path, title] : {std::pair{dir.path() / ".local/share/lutris/pga.db", "Default Place"},
                                    std::pair{elsewhere, "Moved Database"}}) {
    TestDatabase db(path);
    db.exec(std::string("CREATE TABLE games(id INTEGER PRIMARY KEY, name TEXT, slug TEXT);"
                        "INSERT INTO games VALUES (1, '") + title + "', 'moved');");
    db.close();
  }
  // The covers stay in the data folder.
  dir.write(".local/share/lutris/coverart/moved.jpg", "picture");
  const SourceBatch batch = read_lutris_library();
  ASSERT_EQ(batch.games.size(), 1u) << batch.note;
  EXPECT_EQ(batch.games[0].title, "Moved Database");
  EXPECT_TRUE(batch.games[0].cover_file);
}

TEST(LauncherDiscovery, HeroicNativeThenFlatpakFolders) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path().string());
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  dir.write(".config/heroic/store_cache/gog_library.json", R"({"games":[{"app_name":"1","title":"One"}]})");
  dir.write(".config/heroic/store/timestamp.json", R"({"1":{"totalPlayed":125}})");
  dir.write(".var/app/com.heroicgameslauncher.hgl/config/heroic/store_cache/gog_library.json",
            R"({"games":[{"app_name":"1","title":"Again"},{"app_name":"2","title":"Two"}]})");
  dir.write(".var/app/com.heroicgameslauncher.hgl/config/heroic/nile_config/nile/installed.json",
            R"([{"id":"amzn1.adg.product.a","path":"/games/a"}])");
  const SourceBatch batch = read_heroic_stores();
  ASSERT_EQ(batch.games.size(), 3u) << batch.note;
  EXPECT_EQ(batch.games[0].title, "One");
  EXPECT_EQ(batch.games[0].playtime_minutes, 125u);
  EXPECT_EQ(batch.games[1].media_key, "gog|2");
  EXPECT_EQ(batch.games[2].media_key, "amazon|amzn1.adg.product.a");
  // One note of both folders, their paths only in the detail.
  EXPECT_EQ(batch.note, "Heroic：GOG 1 个、Amazon 0 个游戏；Heroic：GOG 2 个、Amazon 1 个游戏");
  EXPECT_NE(batch.note_detail.find("；"), std::string::npos) << batch.note_detail;
}

}  // namespace
}  // namespace zf::platforms
