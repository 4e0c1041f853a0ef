#include "core/steam/library.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "core/testing/appinfo_writer.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/testing/vdf_text.hpp"
#include "core/util/file.hpp"
#include "core/util/file_names.hpp"

namespace zf::steam {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;

std::filesystem::path testdata(const char* name) { return std::filesystem::path(ZF_TESTDATA_DIR) / "library" / name; }

std::string read_testdata(const char* name) { return read_file(testdata(name)).value(); }

// A Steam root with a second library folder beside it, written in a few verbs.
class LibraryScanTest : public ::testing::Test {
 protected:
  std::filesystem::path root() const { return dir_ / "Steam"; }
  std::filesystem::path library() const { return dir_ / "Library"; }

  // One folder entry of a libraryfolders.vdf with the given apps.
  static std::string folder(std::string_view index, const std::filesystem::path& path,
                            std::vector<std::uint32_t> appids) {
    std::string apps;
    for (const auto appid : appids) apps += fmt::format("\"{}\" \"1\"\n", appid);
    // Forward slashes on every system: a backslash would start an escape.
    return fmt::format("\"{}\" {{ \"path\" \"{}\" \"apps\" {{ {} }} }}\n", index, path.generic_string(), apps);
  }
  void config_folders(const std::string& entries) {
    zf::testing::write_file(root() / "config" / "libraryfolders.vdf", "\"libraryfolders\" {\n" + entries + "}\n");
  }
  void steamapps_folders(const std::string& entries) {
    zf::testing::write_file(root() / "steamapps" / "libraryfolders.vdf", "\"libraryfolders\" {\n" + entries + "}\n");
  }
  void manifest_body(const std::filesystem::path& folder, std::uint32_t file_appid, const std::string& body) {
    zf::testing::write_file(folder / "steamapps" / fmt::format("appmanifest_{}.acf", file_appid),
                            "\"AppState\" {\n" + body + "}\n");
  }
  void manifest(const std::filesystem::path& folder, std::uint32_t appid, std::string_view name = "Game") {
    manifest_body(folder, appid, fmt::format("\"appid\" \"{}\" \"name\" \"{}\" \"installdir\" \"Dir{}\" \"SizeOnDisk\" \"{}\"\n",
                                        appid, name, appid, appid * 100));
  }
  void login_users(const std::string& entries) {
    zf::testing::write_file(root() / "config" / "loginusers.vdf", "\"users\" {\n" + entries + "}\n");
  }
  static std::string user(std::uint32_t account, std::string_view auto_login, std::uint64_t stamp) {
    return fmt::format("\"{}\" {{ \"AutoLogin\" \"{}\" \"timestamp\" \"{}\" }}\n",
                       76561197960265728ull + account, auto_login, stamp);
  }
  // Play time for account 1 (made the login account).
  void playtimes(const std::string& apps) {
    login_users(user(1, "1", 1));
    zf::testing::write_file(root() / "userdata" / "1" / "config" / "localconfig.vdf",
                            "\"UserLocalConfigStore\" { \"Software\" { \"Valve\" { \"Steam\" { \"apps\" {\n" + apps +
                                "} } } } }\n");
  }
  static std::string playtime(std::uint32_t appid, std::uint64_t minutes, std::uint64_t last_played) {
    return fmt::format("\"{}\" {{ \"Playtime\" \"{}\" \"LastPlayed\" \"{}\" }}\n", appid, minutes, last_played);
  }
  void app_info(std::vector<zf::testing::AppInfoRecord> records) {
    zf::testing::AppInfoFile file;
    file.records = std::move(records);
    zf::testing::write_file(root() / "appcache" / "appinfo.vdf", zf::testing::write_app_info(file));
  }
  std::vector<std::uint32_t> appids() const {
    std::vector<std::uint32_t> ids;
    for (const auto& game : scan_library(root()).games) ids.push_back(game.appid);
    return ids;
  }
  SteamGame game(std::uint32_t appid) const {
    for (auto& game : scan_library(root()).games) {
      if (game.appid == appid) return game;
    }
    ADD_FAILURE() << "no game " << appid;
    return {};
  }

  zf::testing::TempDir dir_;
};

TEST_F(LibraryScanTest, InstalledAppHasManifestValues) {
  config_folders(folder("0", library(), {10}));
  manifest(library(), 10, "Ten");
  SteamGame expected;
  expected.appid = 10;
  expected.name = "Ten";
  expected.installed = true;
  expected.steam_owned = true;
  expected.install_dir = "Dir10";
  expected.size_on_disk = 1000;
  expected.install_state = InstallState::Installed;
  expected.steamapps_folder = library() / "steamapps";
  EXPECT_EQ(game(10), expected);
}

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
                          read_testdata(param.file));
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

TEST_F(LibraryScanTest, FolderListedTwiceWithBackslashesAndSpacesIsScannedOnce) {
  std::string backslashed = " " + library().string() + " ";
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  // Backslashes are escaped in the file.
  std::string escaped;
  for (const char c : backslashed) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  config_folders(folder("0", library(), {10}));
  steamapps_folders(fmt::format("\"1\" {{ \"path\" \"{}\" \"apps\" {{ \"20\" \"1\" }} }}\n", escaped));
  manifest(library(), 10);
  manifest(library(), 20);
  EXPECT_THAT(appids(), ElementsAre(10, 20));
  EXPECT_EQ(scan_library(root()).sources, (root() / "config" / "libraryfolders.vdf").string() + " + " +
                                              (root() / "steamapps" / "libraryfolders.vdf").string());
}

TEST_F(LibraryScanTest, FoldersDifferingOnlyInCaseAreOneFolderOnlyWhereCaseIsIgnored) {
  const auto upper = dir_ / "LIBRARY";
  config_folders(folder("0", library(), {10}) + folder("1", upper, {20}));
  manifest(library(), 10);
  if (!file_names_ignore_case()) manifest(upper, 20, "Upper");
  manifest(library(), 20, "Lower");
  EXPECT_THAT(appids(), ElementsAre(10, 20));
  // Where case counts, the second entry is a folder of its own, read there;
  // where it does not, it is the first folder, whose manifests are all read.
  EXPECT_EQ(game(20).name, file_names_ignore_case() ? "Lower" : "Upper");
}

TEST_F(LibraryScanTest, SteamRootIsAlwaysALibrary) {
  // A list from before 2021: plain path strings, the Steam folder not among
  // them.
  zf::testing::write_file(root() / "steamapps" / "libraryfolders.vdf",
                          fmt::format("\"LibraryFolders\" {{ \"TimeNextStatsReport\" \"1626\" \"ContentStatsID\" \"-45\" "
                                      "\"1\" \"{}\" }}\n",
                                      zf::testing::vdf_path_text(library())));
  manifest(root(), 30, "In root");
  manifest(library(), 40, "In library");
  manifest_body(library(), 41, "\"name\" \"no appid\"\n");
  zf::testing::write_file(library() / "steamapps" / "appmanifest_x.acf", "\"AppState\" { \"appid\" \"50\" }\n");
  EXPECT_THAT(appids(), ElementsAre(30, 40));
}

TEST_F(LibraryScanTest, EntriesWithoutAppsAreListedByTheirManifests) {
  // A transitional 2021 entry: an object with a path and no "apps".
  config_folders(fmt::format("\"1\" {{ \"path\" \"{}\" \"label\" \"\" }}\n", zf::testing::vdf_path_text(library())) +
                 folder("0", root(), {7}));
  manifest(root(), 7);
  manifest(root(), 8);  // not in the root's "apps": not installed there
  manifest(library(), 12);
  manifest(library(), 11);
  EXPECT_THAT(appids(), ElementsAre(7, 11, 12));
}

TEST_F(LibraryScanTest, SteamAppsInCapitalsIsFound) {
  config_folders(folder("0", root(), {}) + fmt::format("\"1\" \"{}\"\n", zf::testing::vdf_path_text(library())));
  zf::testing::write_file(library() / "SteamApps" / "appmanifest_70.acf", "\"AppState\" { \"appid\" \"70\" }\n");
  EXPECT_THAT(appids(), ElementsAre(70));
}

TEST_F(LibraryScanTest, FoldersAreScannedByIndex) {
  config_folders(folder("1", root(), {730}) + folder("0", library(), {730}));
  manifest(root(), 730, "From root");
  manifest(library(), 730, "From library");
  EXPECT_EQ(game(730).name, "From library");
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

TEST_F(LibraryScanTest, BrokenFilesContributeNothing) {
  config_folders(folder("0", library(), {10, 20, 30}) + "\"x\" { \"path\" \"/nowhere\" }\n\"2\" \"old style\"\n");
  steamapps_folders("{ unbalanced");
  manifest(library(), 10);
  zf::testing::write_file(library() / "steamapps" / "appmanifest_20.acf", "\"AppState\" { \"appid\" \"20\"");
  zf::testing::write_file(library() / "steamapps" / "appmanifest_30.acf", "\"AppState\" { \"appid\" \"\xff\" }");
  EXPECT_THAT(appids(), ElementsAre(10));
  EXPECT_EQ(scan_library(root()).sources, (root() / "config" / "libraryfolders.vdf").string());
}

TEST_F(LibraryScanTest, PlayTimeOfInstalledApp) {
  config_folders(folder("0", library(), {10, 20, 30}));
  manifest(library(), 10);
  manifest_body(library(), 20, "\"appid\" \"20\" \"LastPlayed\" \"1600000000\"\n");
  manifest_body(library(), 30, "\"appid\" \"30\" \"LastPlayed\" \"0\"\n");
  playtimes(playtime(10, 0, 1700000000));
  const SteamGame ten = game(10);
  EXPECT_EQ(ten.playtime_minutes, 0u);
  EXPECT_EQ(ten.last_played_at, "2023-11-14T22:13:20Z");
  const SteamGame twenty = game(20);
  EXPECT_EQ(twenty.playtime_minutes, std::nullopt);
  EXPECT_EQ(twenty.last_played_at, "2020-09-13T12:26:40Z");
  EXPECT_EQ(twenty.size_on_disk, 0u);
  EXPECT_EQ(game(30).last_played_at, std::nullopt);
}

TEST_F(LibraryScanTest, PlayedAppsWithoutManifestAreListedOpen) {
  config_folders(folder("0", library(), {20}));
  manifest(library(), 20);
  playtimes(playtime(30, 5, 0) + playtime(10, 0, 0) + playtime(5, 7, 1700000000) + playtime(20, 1, 0));
  EXPECT_THAT(appids(), ElementsAre(5, 20, 30));
  SteamGame expected;
  expected.appid = 30;
  expected.playtime_minutes = 5;
  EXPECT_EQ(game(30), expected);
  EXPECT_EQ(game(20).playtime_minutes, 1u);
}

TEST_F(LibraryScanTest, RepeatedPlayTimeRecordGivesOneGameWithTheLaterValues) {
  playtimes(playtime(30, 5, 0) + playtime(30, 9, 0));
  const auto games = scan_library(root()).games;
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].playtime_minutes, 9u);
}

TEST_F(LibraryScanTest, KeysInOtherCaseAreFound) {
  config_folders(folder("0", library(), {10}));
  manifest_body(library(), 10, "\"AppID\" \"10\" \"sizeondisk\" \"42\" \"lastplayed\" \"1600000000\"\n");
  login_users("\"76561197960265729\" { \"Timestamp\" \"5\" }\n\"76561197960265730\" { \"Timestamp\" \"9\" }\n");
  zf::testing::write_file(root() / "userdata" / "2" / "config" / "localconfig.vdf",
                          "\"UserLocalConfigStore\" { \"software\" { \"valve\" { \"Steam\" { \"apps\" {\n"
                          "\"10\" { \"playtime\" \"33\" } } } } } }\n");
  const SteamGame ten = game(10);
  EXPECT_EQ(ten.size_on_disk, 42u);
  EXPECT_EQ(ten.playtime_minutes, 33u);
  EXPECT_EQ(ten.last_played_at, "2020-09-13T12:26:40Z");
}

TEST_F(LibraryScanTest, NamesAndTypesFromAppInfo) {
  config_folders(folder("0", library(), {10, 20}));
  manifest(library(), 10, "Manifest name");
  manifest_body(library(), 20, "\"appid\" \"20\" \"name\" \"\"\n");
  playtimes(playtime(30, 1, 0));
  app_info({zf::testing::simple_app(10, "Info ten", "game", "十"), zf::testing::simple_app(20, "Info twenty", "DLC"),
            zf::testing::simple_app(30, "Info thirty", "Tool", "三十")});
  const SteamGame ten = game(10);
  EXPECT_EQ(ten.name, "Manifest name");
  EXPECT_EQ(ten.name_zh, "十");
  EXPECT_EQ(ten.app_type, "game");
  EXPECT_EQ(game(20).name, "Info twenty");
  EXPECT_EQ(game(30).name_zh, "三十");
  EXPECT_EQ(game(30).app_type, "Tool");
}

TEST_F(LibraryScanTest, NoListsNoAccountGivesEmptyScan) {
  const LibraryScan scan = scan_library(root());
  EXPECT_TRUE(scan.games.empty());
  EXPECT_EQ(scan.sources, "");
}

struct AccountCase {
  const char* label;
  std::string users;
  std::optional<std::uint32_t> expected;
};

class PickLoginAccount : public ::testing::TestWithParam<AccountCase> {};

std::string login_user(std::uint64_t steam_id, std::string_view body) {
  return fmt::format("\"{}\" {{ {} }}\n", steam_id, body);
}
constexpr std::uint64_t kBase = 76561197960265728ull;

TEST_P(PickLoginAccount, ChoosesAccount) {
  zf::testing::TempDir dir;
  zf::testing::write_file(dir / "config" / "loginusers.vdf", "\"users\" {\n" + GetParam().users + "}\n");
  EXPECT_EQ(pick_login_account(dir.path()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickLoginAccount,
    ::testing::Values(
        AccountCase{"auto_login_latest",
                    login_user(kBase + 1, "\"AutoLogin\" \"1\" \"timestamp\" \"100\"") +
                        login_user(kBase + 2, "\"AutoLogin\" \"1\" \"timestamp\" \"200\"") +
                        login_user(kBase + 3, "\"timestamp\" \"300\""),
                    2},
        AccountCase{"latest_without_auto_login",
                    login_user(kBase + 1, "\"AutoLogin\" \"0\" \"timestamp\" \"100\"") +
                        login_user(kBase + 3, "\"timestamp\" \"300\""),
                    3},
        AccountCase{"ties_keep_first",
                    login_user(kBase + 4, "\"timestamp\" \"7\"") + login_user(kBase + 3, "\"timestamp\" \"7\""), 4},
        AccountCase{"auto_login_must_be_exactly_one",
                    login_user(kBase + 1, "\"AutoLogin\" \"01\" \"timestamp\" \"1\"") +
                        login_user(kBase + 2, "\"timestamp\" \"2\""),
                    2},
        AccountCase{"below_individual_base_ignored",
                    login_user(12345, "\"AutoLogin\" \"1\" \"timestamp\" \"999\"") +
                        login_user(kBase + 5, "\"timestamp\" \"1\""),
                    5},
        AccountCase{"low_32_bits", login_user(kBase + 0x1'0000'0007ull, ""), 0x0000'0007u + 0u},
        AccountCase{"capitalised_timestamp",
                    login_user(kBase + 1, "\"Timestamp\" \"100\"") + login_user(kBase + 2, "\"Timestamp\" \"200\""),
                    2},
        AccountCase{"no_entries", "", std::nullopt},
        AccountCase{"only_unusable_keys", login_user(12345, "") + "\"abc\" { }\n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PickLoginAccountFile, MissingOrBrokenFileGivesNone) {
  zf::testing::TempDir dir;
  EXPECT_EQ(pick_login_account(dir.path()), std::nullopt);
  zf::testing::write_file(dir / "config" / "loginusers.vdf", "\"users\" {");
  EXPECT_EQ(pick_login_account(dir.path()), std::nullopt);
}

TEST(PickLoginAccountFile, RealClientFiles) {
  zf::testing::TempDir dir;
  zf::testing::write_file(dir / "config" / "loginusers.vdf", read_testdata("loginusers_four_accounts.vdf"));
  EXPECT_EQ(pick_login_account(dir.path()), 76561198201541659ull - kBase);
  zf::testing::write_file(dir / "config" / "loginusers.vdf", read_testdata("loginusers_timestamp_capitalised.vdf"));
  EXPECT_EQ(pick_login_account(dir.path()), 1514243495u);
}

TEST(LibraryScanRealFiles, ReadsClientWrittenFiles) {
  zf::testing::TempDir dir;
  const auto root = dir / "Steam";
  // The client's own folder list names a Windows path; it is kept as written.
  zf::testing::write_file(root / "steamapps" / "libraryfolders.vdf", read_testdata("libraryfolders_windows_path.vdf"));
  zf::testing::write_file(root / "config" / "libraryfolders.vdf",
                          fmt::format("\"libraryfolders\" {{ \"0\" {{ \"path\" \"{}\" \"apps\" {{ \"1097430\" \"1\" "
                                      "\"2519830\" \"1\" }} }} }}",
                                      zf::testing::vdf_path_text(dir / "Lib")));
  zf::testing::write_file(dir / "Lib" / "steamapps" / "appmanifest_1097430.acf", read_testdata("appmanifest_1097430.acf"));
  zf::testing::write_file(dir / "Lib" / "steamapps" / "appmanifest_2519830.acf", read_testdata("appmanifest_2519830.acf"));
  zf::testing::write_file(root / "config" / "loginusers.vdf", read_testdata("loginusers_timestamp_capitalised.vdf"));
  zf::testing::write_file(root / "userdata" / "1514243495" / "config" / "localconfig.vdf",
                          read_testdata("localconfig_playtime_lowercase.vdf"));
  const LibraryScan scan = scan_library(root);
  ASSERT_EQ(scan.games.size(), 20u);  // two installed, eighteen played
  EXPECT_TRUE(std::is_sorted(scan.games.begin(), scan.games.end(),
                             [](const SteamGame& a, const SteamGame& b) { return a.appid < b.appid; }));
  const auto find = [&](std::uint32_t appid) {
    return *std::find_if(scan.games.begin(), scan.games.end(), [&](const SteamGame& g) { return g.appid == appid; });
  };
  const SteamGame yog = find(1097430);
  EXPECT_EQ(yog.name, "依盖之书 book of yog");
  EXPECT_EQ(yog.install_dir, "book of yog 依盖之书");
  EXPECT_EQ(yog.size_on_disk, 1901977039u);
  EXPECT_EQ(find(2519830).name, "Resonite");
  const SteamGame played = find(322170);
  EXPECT_EQ(played.playtime_minutes, 994u);
  EXPECT_EQ(played.last_played_at, format_utc_timestamp(1719591485));
  EXPECT_EQ(played.installed, std::nullopt);
}

struct TimestampCase {
  std::uint64_t seconds;
  std::optional<std::string> text;
};

class FormatUtcTimestamp : public ::testing::TestWithParam<TimestampCase> {};

TEST_P(FormatUtcTimestamp, Formats) { EXPECT_EQ(format_utc_timestamp(GetParam().seconds), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Cases, FormatUtcTimestamp,
                         ::testing::Values(TimestampCase{0, std::nullopt}, TimestampCase{1, "1970-01-01T00:00:01Z"},
                                           TimestampCase{1700000000, "2023-11-14T22:13:20Z"},
                                           TimestampCase{951782400, "2000-02-29T00:00:00Z"},
                                           TimestampCase{4107542399, "2100-02-28T23:59:59Z"},
                                           TimestampCase{253402300799, "9999-12-31T23:59:59Z"},
                                           TimestampCase{253402300800, "10000-01-01T00:00:00Z"},
                                           TimestampCase{UINT64_MAX, "584554051223-11-09T07:00:15Z"}));

TEST(SteamGameJson, MembersInOrderWithNulls) {
  SteamGame game;
  game.appid = 7;
  game.name = "A \"quoted\"\n\x01 名";
  game.size_on_disk = 0;
  EXPECT_EQ(to_json_text(to_json(game)),
            "{\"appid\":7,\"name\":\"A \\\"quoted\\\"\\n\\u0001 名\",\"nameZh\":null,\"playtimeMinutes\":null,"
            "\"lastPlayedAt\":null,\"installed\":null,\"coverUrl\":null,\"steamOwned\":null,\"appType\":null,"
            "\"installDir\":null,\"sizeOnDisk\":0,\"installState\":null}");
}

TEST(SteamGameJson, DirectWriterMatchesTree) {
  std::vector<SteamGame> games(3);
  games[0].appid = 1;
  games[1] = SteamGame{4294967295u, "x\\y\t", "中文", UINT64_MAX, "2023-11-14T22:13:20Z", true, std::nullopt, true,
                       "game", "dir", 12345, InstallState::Paused};
  games[2].appid = 3;
  games[2].name = std::string("bad \xff utf8");
  Json tree = Json::array();
  for (const auto& game : games) tree.push_back(to_json(game));
  EXPECT_EQ(games_json_text(games), to_json_text(tree));
  EXPECT_EQ(games_json_text({}), "[]");
}

}  // namespace
}  // namespace zf::steam
