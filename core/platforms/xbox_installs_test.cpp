#include "core/platforms/xbox_installs.hpp"

#include <gtest/gtest.h>

#include "core/platforms/launcher_file_writers.hpp"
#include "core/platforms/test_support.hpp"
#include "core/util/path_text.hpp"

namespace zf::platforms {
namespace {

using testing::TempDir;
using writers::gaming_root;

// The files of one installed game as the Xbox app writes them (the
// configuration schema of learn.microsoft.com's MicrosoftGame.config page),
// with an element a newer schema might add.
constexpr std::string_view kConfig = R"(<?xml version="1.0" encoding="utf-8"?>
<Game configVersion="1">
  <!-- <Identity Name="Commented.Out"/> -->
  <Identity Name="Contoso.SpaceGame" Publisher="CN=Contoso" Version="1.0.5.0"/>
  <ExecutableList>
    <Executable Name="SpaceGame.exe" Id="Game" TargetDeviceFamily="PC"/>
  </ExecutableList>
  <ShellVisuals DefaultDisplayName="太空 &amp; 游戏" PublisherDisplayName="Contoso" StoreLogo="StoreLogo.png"/>
  <StoreId>9NBLGGH4R315</StoreId>
  <TitleId>12345678</TitleId>
  <FutureElement Value="x"/>
</Game>)";
constexpr std::string_view kManifest = R"(<?xml version="1.0" encoding="utf-8"?>
<Package xmlns="http://schemas.microsoft.com/appx/manifest/foundation/windows10">
  <Identity Name="Contoso.SpaceGame" Publisher="CN=Microsoft Corporation, O=Microsoft Corporation, L=Redmond, S=Washington, C=US" Version="1.0.5.0" ProcessorArchitecture="x64"/>
  <Applications>
    <Application Id="Game" Executable="SpaceGame.exe" EntryPoint="Windows.FullTrustApplication"/>
  </Applications>
</Package>)";

TEST(XboxInstalls, GamingRootListsItsFoldersAndRefusesOtherBytes) {
  EXPECT_EQ(parse_gaming_root(gaming_root({u"XboxGames", u"Games\\Mine", u"游戏"})),
            (std::vector<std::string>{"XboxGames", "Games\\Mine", "游戏"}));
  const std::string whole = gaming_root({u"XboxGames", u"Other"});
  for (std::size_t cut = 0; cut < whole.size(); ++cut) EXPECT_FALSE(parse_gaming_root(whole.substr(0, cut))) << cut;
  std::string wrong_magic = whole;
  wrong_magic[0] = 'X';
  EXPECT_FALSE(parse_gaming_root(wrong_magic));
  std::string lone_surrogate = "RGBX";
  lone_surrogate += std::string("\x01\0\0\0", 4) + std::string("\x00\xDC\0\0", 4);
  EXPECT_FALSE(parse_gaming_root(lone_surrogate));
  std::string many = "RGBX";
  many += std::string("\xFF\xFF\xFF\x7F", 4);
  EXPECT_FALSE(parse_gaming_root(many));
}

TEST(XboxInstalls, PublisherIdIsTheSystemsHashOfThePublisher) {
  EXPECT_EQ(publisher_id("CN=Microsoft Corporation, O=Microsoft Corporation, L=Redmond, S=Washington, C=US"),
            "8wekyb3d8bbwe");
}

TEST(XboxInstalls, GameConfigGivesIdentityNameStoreIdAndLaunchAddress) {
  const auto game = parse_xbox_game(kConfig, kManifest);
  ASSERT_TRUE(game);
  EXPECT_EQ(game->identity_name, "Contoso.SpaceGame");
  EXPECT_EQ(game->display_name, "太空 & 游戏");
  EXPECT_EQ(game->store_id, "9NBLGGH4R315");
  EXPECT_EQ(game->package_family_name, "Contoso.SpaceGame_8wekyb3d8bbwe");
  EXPECT_EQ(game->app_id, "Game");

  const PlatformGame record = xbox_game_record(*game, path_from_utf8("D:/XboxGames/Space Game"));
  EXPECT_EQ(record.media_key, "xbox|9NBLGGH4R315");
  ASSERT_TRUE(record.install);
  EXPECT_EQ(record.install->launcher, Launcher::Xbox);
  EXPECT_EQ(record.install->catalog_namespace, "Contoso.SpaceGame_8wekyb3d8bbwe");
  EXPECT_EQ(record.install->catalog_item, "Game");

  // Without the manifest the game is listed with its folder but cannot be
  // started from here.
  const auto bare = parse_xbox_game(kConfig, "");
  ASSERT_TRUE(bare);
  const PlatformGame listed = xbox_game_record(*bare, path_from_utf8("D:/XboxGames/Space Game"));
  EXPECT_FALSE(listed.install);
  EXPECT_TRUE(listed.install_dir);

  EXPECT_FALSE(parse_xbox_game("<Game><Identity Version=\"1\"/></Game>", kManifest));
  EXPECT_FALSE(parse_xbox_game(std::string(kConfig).substr(0, 150), ""));
  const auto resource = parse_xbox_game(
      R"(<Game><Identity Name="A.B"/><ShellVisuals DefaultDisplayName="ms-resource:Name"/></Game>)", "");
  ASSERT_TRUE(resource);
  EXPECT_EQ(resource->display_name, "");
  EXPECT_EQ(xbox_game_record(*resource, "x").media_key, "xbox|A.B");
}

TEST(XboxInstalls, EveryGameOfEveryFolderTheDriveNames) {
  TempDir drive;
  drive.write(".GamingRoot", gaming_root({u"XboxGames", u"Missing"}));
  drive.write("XboxGames/Space Game/Content/MicrosoftGame.config", kConfig);
  drive.write("XboxGames/Space Game/Content/appxmanifest.xml", kManifest);
  drive.write("XboxGames/Broken/Content/MicrosoftGame.config", "<Game>");
  drive.write("XboxGames/Empty/readme.txt", "x");
  TempDir other;
  const SourceBatch batch = read_xbox_installs_under({drive.path(), other.path()});
  ASSERT_EQ(batch.games.size(), 1u) << batch.note;
  EXPECT_EQ(batch.games[0].title, "太空 & 游戏");
  EXPECT_EQ(batch.games[0].install_dir, drive.path() / "XboxGames" / "Space Game");
  EXPECT_NE(batch.note.find("1 个游戏"), std::string::npos) << batch.note;
  EXPECT_EQ(read_xbox_installs_under({other.path()}).note, "");
}

}  // namespace
}  // namespace zf::platforms
