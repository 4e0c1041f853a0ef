/*
 * Checks which variables count on systems other than Windows, and in what order. The Heroic lookup
 * is reached through heroic_legendary_config_dir, which adds the fixed subfolders to its result.
 */
#include "core/platforms/launcher_folders.hpp"

#include <gtest/gtest.h>

#include "core/platforms/legendary_metadata.hpp"
#include "core/platforms/test_support.hpp"

namespace zf::platforms {
namespace {

using testing::ScopedEnv;

TEST(LauncherFolders, HeroicUnderXdgConfigElseHomeConfig) {
  ScopedEnv xdg("XDG_CONFIG_HOME", "/x");
  ScopedEnv home("HOME", "/h");
  // Set only to show that APPDATA plays no part here.
  ScopedEnv app_data("APPDATA", "/a");
  EXPECT_EQ(heroic_legendary_config_dir(), std::filesystem::path("/x/heroic/legendaryConfig/legendary"));
  // A blank value counts as unset, so HOME is next.
  ScopedEnv blank_xdg("XDG_CONFIG_HOME", " ");
  EXPECT_EQ(heroic_legendary_config_dir(), std::filesystem::path("/h/.config/heroic/legendaryConfig/legendary"));
  ScopedEnv no_home("HOME", std::nullopt);
  EXPECT_EQ(heroic_legendary_config_dir(), std::nullopt);
}

TEST(LauncherFolders, LegendaryHomeIsOnlyHome) {
  ScopedEnv home("HOME", std::nullopt);
  ScopedEnv profile("USERPROFILE", "/p");
  EXPECT_EQ(legendary_home_dir(), std::nullopt);
}

}  // namespace
}  // namespace zf::platforms
