#include "core/steam/app_manifest.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "core/steam/library_machine_fixture.hpp"

namespace zf::steam {
namespace {

using ::testing::ElementsAre;

struct ManifestStateCase {
  const char* file;
  std::uint32_t appid;
  InstallState state;
  bool installed;
};

class ManifestState : public LibraryScanTest, public ::testing::WithParamInterface<ManifestStateCase> {};

TEST_P(ManifestState, FlagsDecideInstalled) {
  const auto& param = GetParam();
  config_folders(folder("0", library(), {param.appid}));
  zf::testing::write_file(library() / "steamapps" / fmt::format("appmanifest_{}.acf", param.appid),
                          read_library_testdata(param.file));
  const SteamGame found = game(param.appid);
  EXPECT_EQ(found.install_state, param.state);
  EXPECT_EQ(found.installed, param.installed);
  EXPECT_EQ(found.steam_owned, true);
}

INSTANTIATE_TEST_SUITE_P(
    HandWritten, ManifestState,
    ::testing::Values(ManifestStateCase{"appmanifest_2519830.acf", 2519830, InstallState::Installed, true},
                      ManifestStateCase{"appmanifest_1097430.acf", 1097430, InstallState::UpdateRequired, true},
                      ManifestStateCase{"state_downloading_1026.acf", 201, InstallState::Downloading, false},
                      ManifestStateCase{"state_paused_1538.acf", 202, InstallState::Paused, false},
                      ManifestStateCase{"state_queued_2.acf", 203, InstallState::Queued, false},
                      ManifestStateCase{"state_without_flags.acf", 204, InstallState::Installed, true}));

TEST(InstallStateOf, ReadsTheBits) {
  EXPECT_EQ(install_state_of(std::nullopt), InstallState::Installed);
  EXPECT_EQ(install_state_of(4), InstallState::Installed);
  EXPECT_EQ(install_state_of(6), InstallState::UpdateRequired);
  // An installed game whose update is paused is still installed.
  EXPECT_EQ(install_state_of(4 | 2 | 512 | 1024), InstallState::UpdateRequired);
  EXPECT_EQ(install_state_of(1026), InstallState::Downloading);
  EXPECT_EQ(install_state_of(2 | 1048576), InstallState::Downloading);
  EXPECT_EQ(install_state_of(1538), InstallState::Paused);
  EXPECT_EQ(install_state_of(2), InstallState::Queued);
  EXPECT_EQ(install_state_of(0), InstallState::Queued);
}

TEST_F(LibraryScanTest, AppWhoseManifestIsMissingInFirstFolderComesFromSecond) {
  config_folders(folder("0", root(), {730}) + folder("1", library(), {730}));
  manifest(library(), 730, "Second");
  const auto games = scan_library(root()).games;
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].name, "Second");
}

TEST_F(LibraryScanTest, ManifestAppidDecides) {
  config_folders(folder("0", library(), {5, 6, 8}));
  manifest_body(library(), 5, "\"appid\" \"7\"\n");
  manifest_body(library(), 6, "\"appid\" \"0\"\n");
  manifest_body(library(), 8, "\"name\" \"no appid\"\n");
  EXPECT_THAT(appids(), ElementsAre(7));
}

TEST_F(LibraryScanTest, ManyManifestsKeepFolderOrderAndOneGamePerAppid) {
  // Enough manifests to be read in several batches on several threads.
  std::vector<std::uint32_t> first, second;
  for (std::uint32_t appid = 1; appid <= 400; ++appid) {
    first.push_back(appid);
    if (appid % 7 == 0) {
      // Broken here, readable in the second folder.
      zf::testing::write_file(root() / "steamapps" / fmt::format("appmanifest_{}.acf", appid), "\"AppState\" {");
      second.push_back(appid);
      manifest(library(), appid, "Second");
    } else {
      manifest(root(), appid, "First");
    }
  }
  // A second file that names an appid already read counts once, as the first.
  second.push_back(1000);
  manifest_body(library(), 1000, "\"appid\" \"3\" \"name\" \"Impostor\"\n");
  config_folders(folder("0", root(), first) + folder("1", library(), second));
  const auto games = scan_library(root()).games;
  ASSERT_EQ(games.size(), 400u);
  for (std::uint32_t appid = 1; appid <= 400; ++appid) {
    EXPECT_EQ(games[appid - 1].appid, appid);
    EXPECT_EQ(games[appid - 1].name, appid % 7 == 0 ? "Second" : "First") << appid;
  }
}

}  // namespace
}  // namespace zf::steam
