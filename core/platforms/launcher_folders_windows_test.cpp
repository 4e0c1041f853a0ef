#include "core/platforms/launcher_folders.hpp"

#include <gtest/gtest.h>

#include "core/platforms/legendary_metadata.hpp"
#include "core/platforms/test_support.hpp"
#include "core/util/path_text.hpp"

namespace zf::platforms {
namespace {

using testing::ScopedEnv;

TEST(LauncherFolders, HeroicUnderAppData) {
  ScopedEnv xdg("XDG_CONFIG_HOME", "C:/x");
  ScopedEnv home("HOME", "C:/h");
  ScopedEnv app_data("APPDATA", "C:/Users/张三/AppData/Roaming");
  EXPECT_EQ(heroic_legendary_config_dirs(), std::vector<std::filesystem::path>{path_from_utf8(
                                                "C:/Users/张三/AppData/Roaming/heroic/legendaryConfig/legendary")});
  ScopedEnv blank("APPDATA", " ");
  EXPECT_EQ(heroic_legendary_config_dirs(), std::vector<std::filesystem::path>{});
}

TEST(LauncherFolders, LegendaryUnderHomeElseUserProfile) {
  // Both variables come before the home folder in legendary_config_dir, so they must be out of the
  // way.
  ScopedEnv legendary("LEGENDARY_CONFIG_PATH", std::nullopt);
  ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv home("HOME", "C:/h");
  ScopedEnv profile("USERPROFILE", "C:/Users/张三");
  EXPECT_EQ(legendary_config_dir(), path_from_utf8("C:/h/.config/legendary"));
  ScopedEnv no_home("HOME", std::nullopt);
  EXPECT_EQ(legendary_config_dir(), path_from_utf8("C:/Users/张三/.config/legendary"));
  ScopedEnv no_profile("USERPROFILE", " ");
  EXPECT_EQ(legendary_config_dir(), std::nullopt);
}

TEST(LauncherFolders, WindowsLaunchersUnderTheProfileFolders) {
  using Paths = std::vector<std::filesystem::path>;
  ScopedEnv app_data("APPDATA", "C:/Users/张三/AppData/Roaming");
  ScopedEnv local("LOCALAPPDATA", "C:/Users/张三/AppData/Local");
  ScopedEnv program_data("ProgramData", "C:/ProgramData");
  EXPECT_EQ(lutris_data_dirs(), Paths{});
  EXPECT_EQ(itch_config_dirs(), Paths{path_from_utf8("C:/Users/张三/AppData/Roaming/itch")});
  EXPECT_EQ(heroic_config_dirs(), Paths{path_from_utf8("C:/Users/张三/AppData/Roaming/heroic")});
  EXPECT_EQ(program_data_dir(), path_from_utf8("C:/ProgramData"));
  EXPECT_EQ(local_app_data_dir(), path_from_utf8("C:/Users/张三/AppData/Local"));
  ScopedEnv blank("LOCALAPPDATA", " ");
  EXPECT_EQ(local_app_data_dir(), std::nullopt);
}

}  // namespace
}  // namespace zf::platforms
