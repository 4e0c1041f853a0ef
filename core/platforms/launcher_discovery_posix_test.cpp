// The Linux places of the launchers that also come as a Flatpak or a Snap
// package: the native folder first, then the Flatpak sandbox's, then the
// snap's home ("current") and its folder kept across revisions ("common").
#include <gtest/gtest.h>

#include "core/platforms/heroic_stores.hpp"
#include "core/platforms/itch_caves.hpp"
#include "core/platforms/launcher_schemas.hpp"
#include "core/platforms/legendary_metadata.hpp"
#include "core/platforms/lutris_library.hpp"
#include "core/platforms/sqlite_test_support.hpp"
#include "core/platforms/test_support.hpp"

namespace zf::platforms {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::TestDatabase;

const std::filesystem::path kLaunchersTestdata = std::filesystem::path(ZF_TESTDATA_DIR) / "launchers";

// A home holding only the given folders of a launcher, as the discovery sees it.
struct SandboxHome {
  TempDir dir;
  ScopedEnv home{"HOME", dir.path().string()};
  ScopedEnv data{"XDG_DATA_HOME", std::nullopt};
  ScopedEnv config{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv launchers{"ZF_LAUNCHERS_HOME", std::nullopt};
  ScopedEnv legendary{"LEGENDARY_CONFIG_PATH", std::nullopt};
};

void write_lutris(const std::filesystem::path& db_path, std::string_view title) {
  TestDatabase db(db_path);
  db.exec("CREATE TABLE games(id INTEGER PRIMARY KEY, name TEXT, installed INTEGER);");
  db.exec("INSERT INTO games VALUES (1, '" + std::string(title) + "', 1);");
}

// Each launcher is found in each sandbox folder when that is all there is.
TEST(LauncherDiscovery, EachLauncherInEachSandboxFolderAlone) {
  struct Case {
    std::string_view lutris;  // the folder of pga.db
    std::string_view itch;    // the folder of db/butler.db
    std::string_view heroic;  // Heroic's configuration folder
  };
  const Case cases[] = {
      {".var/app/net.lutris.Lutris/data/lutris", ".var/app/io.itch.itch/config/itch",
       ".var/app/com.heroicgameslauncher.hgl/config/heroic"},
      {"snap/lutris/current/.local/share/lutris", "snap/itch/current/.config/itch", "snap/heroic/current/.config/heroic"},
      {"snap/lutris/common/.local/share/lutris", "snap/itch/common/.config/itch", "snap/heroic/common/.config/heroic"},
  };
  for (const Case& place : cases) {
    SandboxHome home;
    write_lutris(home.dir.path() / place.lutris / "pga.db", "Sandboxed Game");
    {
      TestDatabase db(home.dir.path() / place.itch / "db/butler.db");
      db.exec(kItchButlerSchema);
      db.exec("INSERT INTO games(id, title) VALUES (7, 'Itch Game');"
              "INSERT INTO caves(id, game_id, custom_install_folder) VALUES ('cave', 7, '/games/itch');");
    }
    home.dir.write(std::filesystem::path(place.heroic) / "store_cache/gog_library.json",
                   R"({"games":[{"app_name":"1","title":"One"}]})");
    home.dir.copy_in(kLaunchersTestdata / "heroic_barbet.json",
                     std::filesystem::path(place.heroic) / "legendaryConfig/legendary/metadata/Barbet.json");

    const SourceBatch lutris = read_lutris_library();
    ASSERT_EQ(lutris.games.size(), 1u) << place.lutris << ": " << lutris.note;
    EXPECT_EQ(lutris.games[0].title, "Sandboxed Game");
    const SourceBatch itch = read_itch_caves();
    ASSERT_EQ(itch.games.size(), 1u) << place.itch << ": " << itch.note;
    EXPECT_EQ(itch.games[0].title, "Itch Game");
    const SourceBatch heroic = read_heroic_stores();
    ASSERT_EQ(heroic.games.size(), 1u) << place.heroic << ": " << heroic.note;
    EXPECT_EQ(heroic.games[0].media_key, "gog|1");
    const SourceBatch legendary = read_legendary_metadata();
    ASSERT_EQ(legendary.games.size(), 1u) << place.heroic << ": " << legendary.note;
    EXPECT_EQ(legendary.games[0].title, "HITMAN");
    EXPECT_NE(legendary.note_detail.find(std::string(place.heroic)), std::string::npos) << legendary.note_detail;
  }
}

// Lutris reads the first pga.db it finds: native, then Flatpak, then Snap.
TEST(LauncherDiscovery, LutrisNativeThenFlatpakThenSnap) {
  SandboxHome home;
  write_lutris(home.dir.path() / "snap/lutris/common/.local/share/lutris/pga.db", "Snap Common");
  EXPECT_EQ(read_lutris_library().games.at(0).title, "Snap Common");
  write_lutris(home.dir.path() / "snap/lutris/current/.local/share/lutris/pga.db", "Snap Current");
  EXPECT_EQ(read_lutris_library().games.at(0).title, "Snap Current");
  write_lutris(home.dir.path() / ".var/app/net.lutris.Lutris/data/lutris/pga.db", "Flatpak");
  EXPECT_EQ(read_lutris_library().games.at(0).title, "Flatpak");
  write_lutris(home.dir.path() / ".local/share/lutris/pga.db", "Native");
  EXPECT_EQ(read_lutris_library().games.at(0).title, "Native");
}

TEST(LauncherDiscovery, LutrisDatabaseWhereItsSettingsSay) {
  SandboxHome home;
  TempDir& dir = home.dir;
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

TEST(LauncherDiscovery, HeroicNativeThenFlatpakThenSnapFolders) {
  SandboxHome home;
  TempDir& dir = home.dir;
  dir.write(".config/heroic/store_cache/gog_library.json", R"({"games":[{"app_name":"1","title":"One"}]})");
  dir.write(".config/heroic/store/timestamp.json", R"({"1":{"totalPlayed":125}})");
  dir.write(".var/app/com.heroicgameslauncher.hgl/config/heroic/store_cache/gog_library.json",
            R"({"games":[{"app_name":"1","title":"Again"},{"app_name":"2","title":"Two"}]})");
  dir.write(".var/app/com.heroicgameslauncher.hgl/config/heroic/nile_config/nile/installed.json",
            R"([{"id":"amzn1.adg.product.a","path":"/games/a"}])");
  dir.write("snap/heroic/current/.config/heroic/store_cache/gog_library.json",
            R"({"games":[{"app_name":"2","title":"Two again"},{"app_name":"3","title":"Three"}]})");
  const SourceBatch batch = read_heroic_stores();
  ASSERT_EQ(batch.games.size(), 4u) << batch.note;
  EXPECT_EQ(batch.games[0].title, "One");
  EXPECT_EQ(batch.games[0].playtime_minutes, 125u);
  EXPECT_EQ(batch.games[1].media_key, "gog|2");
  EXPECT_EQ(batch.games[1].title, "Two");
  EXPECT_EQ(batch.games[2].media_key, "amazon|amzn1.adg.product.a");
  EXPECT_EQ(batch.games[3].media_key, "gog|3");
  // One note of the three folders, their paths only in the detail.
  EXPECT_EQ(batch.note,
            "Heroic：GOG 1 个、Amazon 0 个游戏；Heroic：GOG 2 个、Amazon 1 个游戏；Heroic：GOG 2 个、Amazon 0 个游戏");
  EXPECT_NE(batch.note_detail.find("snap/heroic/current"), std::string::npos) << batch.note_detail;
}

}  // namespace
}  // namespace zf::platforms
