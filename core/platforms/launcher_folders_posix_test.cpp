#include "core/platforms/launcher_folders.hpp"

#include <gtest/gtest.h>

#include "core/platforms/legendary_metadata.hpp"
#include "core/platforms/test_support.hpp"

namespace zf::platforms {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(LauncherFolders, HeroicUnderXdgConfigElseHomeConfig) {
  ScopedEnv xdg("XDG_CONFIG_HOME", "/x");
  ScopedEnv home("HOME", "/h");
  ScopedEnv app_data("APPDATA", "/a");
  ScopedEnv launchers("ZF_LAUNCHERS_HOME", std::nullopt);
  EXPECT_EQ(heroic_legendary_config_dirs().front(), std::filesystem::path("/x/heroic/legendaryConfig/legendary"));
  ScopedEnv blank_xdg("XDG_CONFIG_HOME", " ");
  EXPECT_EQ(heroic_legendary_config_dirs().front(),
            std::filesystem::path("/h/.config/heroic/legendaryConfig/legendary"));
  ScopedEnv no_home("HOME", std::nullopt);
  EXPECT_EQ(heroic_legendary_config_dirs(), std::vector<std::filesystem::path>{});
}

TEST(LauncherFolders, LegendaryHomeIsOnlyHome) {
  ScopedEnv home("HOME", std::nullopt);
  ScopedEnv profile("USERPROFILE", "/p");
  EXPECT_EQ(legendary_home_dir(), std::nullopt);
}

TEST(LauncherFolders, NativeThenFlatpakThenSnapFoldersOfEachLauncher) {
  using Paths = std::vector<std::filesystem::path>;
  ScopedEnv home("HOME", "/h");
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv launchers("ZF_LAUNCHERS_HOME", std::nullopt);
  ScopedEnv program_data("ProgramData", "/p");
  EXPECT_EQ(lutris_data_dirs(), (Paths{"/h/.local/share/lutris", "/h/.var/app/net.lutris.Lutris/data/lutris",
                                       "/h/snap/lutris/current/.local/share/lutris",
                                       "/h/snap/lutris/common/.local/share/lutris"}));
  EXPECT_EQ(itch_config_dirs(), (Paths{"/h/.config/itch", "/h/.var/app/io.itch.itch/config/itch",
                                       "/h/snap/itch/current/.config/itch", "/h/snap/itch/common/.config/itch"}));
  EXPECT_EQ(heroic_config_dirs(),
            (Paths{"/h/.config/heroic", "/h/.var/app/com.heroicgameslauncher.hgl/config/heroic",
                   "/h/snap/heroic/current/.config/heroic", "/h/snap/heroic/common/.config/heroic"}));
  EXPECT_EQ(heroic_legendary_config_dirs().back(),
            std::filesystem::path("/h/snap/heroic/common/.config/heroic/legendaryConfig/legendary"));
  EXPECT_EQ(program_data_dir(), std::nullopt);
  EXPECT_EQ(local_app_data_dir(), std::nullopt);
  EXPECT_EQ(xbox_drive_roots(), Paths{});
  // The XDG variables move the native folder only: a sandbox has its own.
  ScopedEnv own_data("XDG_DATA_HOME", "/d");
  ScopedEnv own_config("XDG_CONFIG_HOME", "/c");
  EXPECT_EQ(lutris_data_dirs().front(), std::filesystem::path("/d/lutris"));
  EXPECT_EQ(lutris_data_dirs().back(), std::filesystem::path("/h/snap/lutris/common/.local/share/lutris"));
  EXPECT_EQ(itch_config_dirs().front(), std::filesystem::path("/c/itch"));
  ScopedEnv no_home("HOME", std::nullopt);
  EXPECT_EQ(lutris_data_dirs(), Paths{"/d/lutris"});
}

TEST(LauncherFolders, LaunchersHomeStandsInForHomeAndXdgFolders) {
  using Paths = std::vector<std::filesystem::path>;
  ScopedEnv home("HOME", "/h");
  ScopedEnv data("XDG_DATA_HOME", "/d");
  ScopedEnv config("XDG_CONFIG_HOME", "/c");
  ScopedEnv launchers("ZF_LAUNCHERS_HOME", "/demo/launchers");
  EXPECT_EQ(lutris_data_dirs(), (Paths{"/demo/launchers/.local/share/lutris",
                                       "/demo/launchers/.var/app/net.lutris.Lutris/data/lutris",
                                       "/demo/launchers/snap/lutris/current/.local/share/lutris",
                                       "/demo/launchers/snap/lutris/common/.local/share/lutris"}));
  EXPECT_EQ(itch_config_dirs().front(), std::filesystem::path("/demo/launchers/.config/itch"));
  EXPECT_EQ(heroic_config_dirs().front(), std::filesystem::path("/demo/launchers/.config/heroic"));
  EXPECT_EQ(legendary_home_dir(), std::filesystem::path("/h"));
  ScopedEnv blank("ZF_LAUNCHERS_HOME", " ");
  EXPECT_EQ(itch_config_dirs().front(), std::filesystem::path("/c/itch"));
}

TEST(LauncherFolders, LaunchersHomeGivesTheWindowsFoldersThatExist) {
  using Paths = std::vector<std::filesystem::path>;
  TempDir dir;
  ScopedEnv program_data("ProgramData", "/p");
  ScopedEnv local("LOCALAPPDATA", "/l");
  ScopedEnv launchers("ZF_LAUNCHERS_HOME", dir.path().string());
  EXPECT_EQ(program_data_dir(), std::nullopt);
  EXPECT_EQ(local_app_data_dir(), std::nullopt);
  EXPECT_EQ(xbox_drive_roots(), Paths{});

  dir.write("ProgramData/GOG.com/x", "");
  dir.write("AppData/Local/Amazon Games/x", "");
  dir.write("drives/E/.GamingRoot", "");
  dir.write("drives/D/XboxGames/x", "");
  dir.write("drives/not-a-drive", "a file");
  EXPECT_EQ(program_data_dir(), dir.path() / "ProgramData");
  EXPECT_EQ(local_app_data_dir(), dir.path() / "AppData" / "Local");
  EXPECT_EQ(xbox_drive_roots(), (Paths{dir.path() / "drives" / "D", dir.path() / "drives" / "E"}));

  ScopedEnv unset("ZF_LAUNCHERS_HOME", std::nullopt);
  EXPECT_EQ(program_data_dir(), std::nullopt);
  EXPECT_EQ(local_app_data_dir(), std::nullopt);
  EXPECT_EQ(xbox_drive_roots(), Paths{});
}

}  // namespace
}  // namespace zf::platforms
