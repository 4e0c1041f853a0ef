#include "core/steam/library.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "core/steam/library_machine_fixture.hpp"
#include "core/testing/binary_kv_writer.hpp"

namespace zf::steam {
namespace {

using ::testing::ElementsAre;

// What write_games_json hands on for the library under `root`, joined.
std::string written_json(const std::filesystem::path& root) {
  std::string text;
  write_games_json(read_library(root), [&](std::string_view piece) { text += piece; });
  return text;
}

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

TEST_F(LibraryScanTest, PlayTimeOfInstalledApp) {
  config_folders(folder("0", library(), {10, 20, 30}));
  manifest(library(), 10);
  manifest_body(library(), 20, "\"appid\" \"20\" \"LastPlayed\" \"1600000000\"\n");
  manifest_body(library(), 30, "\"appid\" \"30\" \"LastPlayed\" \"0\"\n");
  // Zero minutes with a last-played time is still a record; only one with both numbers zero is
  // dropped.
  playtimes(playtime(10, 0, 1700000000));
  const SteamGame ten = game(10);
  EXPECT_EQ(ten.playtime_minutes, 0u);
  EXPECT_EQ(ten.last_played_at, "2023-11-14T22:13:20Z");
  const SteamGame twenty = game(20);
  // App 20 has no play-time record, so its minutes are absent, unlike the recorded zero of app 10.
  // The last-played time falls back to the manifest's.
  EXPECT_EQ(twenty.playtime_minutes, std::nullopt);
  EXPECT_EQ(twenty.last_played_at, "2020-09-13T12:26:40Z");
  // For an installed app a missing "SizeOnDisk" becomes 0, not an absent value.
  EXPECT_EQ(twenty.size_on_disk, 0u);
  EXPECT_EQ(game(30).last_played_at, std::nullopt);
}

TEST_F(LibraryScanTest, PlayedAppsWithoutManifestAreListedOpen) {
  config_folders(folder("0", library(), {20}));
  manifest(library(), 20);
  // App 10 is dropped because both its numbers are zero. App 20 is installed as well as played and
  // must appear only once.
  playtimes(playtime(30, 5, 0) + playtime(10, 0, 0) + playtime(5, 7, 1700000000) + playtime(20, 1, 0));
  EXPECT_THAT(appids(), ElementsAre(5, 20, 30));
  // The installed and owned flags stay unset rather than false, and a last-played time of 0 gives
  // no time stamp.
  SteamGame expected;
  expected.appid = 30;
  expected.playtime_minutes = 5;
  EXPECT_EQ(game(30), expected);
  EXPECT_EQ(game(20).playtime_minutes, 1u);
}

TEST_F(LibraryScanTest, KeysInOtherCaseAreFound) {
  config_folders(folder("0", library(), {10}));
  manifest_body(library(), 10, "\"AppID\" \"10\" \"sizeondisk\" \"42\" \"lastplayed\" \"1600000000\"\n");
  // Neither entry logs in automatically, so the later stamp picks account 2, whose folder holds
  // the play times. If "Timestamp" were not matched, both stamps would count as 0, the first entry
  // would win and the minutes would be missing.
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
  // An empty name counts as absent, so the name from the app information is used; app 10 keeps its
  // manifest name.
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

TEST_F(LibraryScanTest, ShortcutsFollowTheAppsAndHiddenOnesAreLeftOut) {
  using namespace zf::testing;
  config_folders(folder("0", library(), {10}));
  manifest(library(), 10);
  playtimes(playtime(10, 1, 0));
  write_file(root() / "userdata" / "1" / "config" / "shortcuts.vdf",
             write_binary_kv({kv_section(
                 "shortcuts",
                 {kv_section("0", {kv_int32("appid", static_cast<std::int32_t>(0x90000000u)), kv_string("appname", "B"),
                                   kv_int32("LastPlayTime", 1700000000)}),
                  kv_section("1", {kv_int32("appid", static_cast<std::int32_t>(0x80000001u)), kv_string("AppName", "A")}),
                  kv_section("2", {kv_int32("appid", static_cast<std::int32_t>(0x80000002u)), kv_string("AppName", "Hidden"),
                                   kv_int32("IsHidden", 1)})})}));
  const LibraryScan scan = scan_library(root());
  EXPECT_THAT(appids(), ElementsAre(10, 0x80000001u, 0x90000000u));
  const SteamGame b = game(0x90000000u);
  EXPECT_EQ(b.name, "B");
  EXPECT_EQ(b.app_type, "shortcut");
  EXPECT_EQ(b.installed, true);
  EXPECT_EQ(b.steam_owned, std::nullopt);
  EXPECT_EQ(b.last_played_at, "2023-11-14T22:13:20Z");
  EXPECT_EQ(game(0x80000001u).last_played_at, std::nullopt);
  EXPECT_TRUE(scan.notes.empty());
  EXPECT_EQ(written_json(root()), games_json_text(scan.games));
  // A file cut short: what it holds, and a note.
  const std::string whole = read_file(root() / "userdata" / "1" / "config" / "shortcuts.vdf").value();
  write_file(root() / "userdata" / "1" / "config" / "shortcuts.vdf", whole.substr(0, whole.size() - 30));
  const LibraryScan cut = scan_library(root());
  EXPECT_EQ(cut.notes.size(), 1u);
  EXPECT_EQ(cut.games.size(), 3u);
}

TEST_F(LibraryScanTest, NoListsNoAccountGivesEmptyScan) {
  // Not even the root directory exists here; the scan must still return normally.
  const LibraryScan scan = scan_library(root());
  EXPECT_TRUE(scan.games.empty());
  EXPECT_EQ(scan.sources, "");
}

TEST(LibraryScanRealFiles, ReadsClientWrittenFiles) {
  zf::testing::TempDir dir;
  const auto root = dir / "Steam";
  // The client's own folder list names a Windows path; it is kept as written.
  zf::testing::write_file(root / "steamapps" / "libraryfolders.vdf", read_library_testdata("libraryfolders_windows_path.vdf"));
  zf::testing::write_file(root / "config" / "libraryfolders.vdf",
                          fmt::format("\"libraryfolders\" {{ \"0\" {{ \"path\" \"{}\" \"apps\" {{ \"1097430\" \"1\" "
                                      "\"2519830\" \"1\" }} }} }}",
                                      zf::testing::vdf_path_text(dir / "Lib")));
  zf::testing::write_file(dir / "Lib" / "steamapps" / "appmanifest_1097430.acf", read_library_testdata("appmanifest_1097430.acf"));
  zf::testing::write_file(dir / "Lib" / "steamapps" / "appmanifest_2519830.acf", read_library_testdata("appmanifest_2519830.acf"));
  zf::testing::write_file(root / "config" / "loginusers.vdf", read_library_testdata("loginusers_timestamp_capitalised.vdf"));
  zf::testing::write_file(root / "userdata" / "1514243495" / "config" / "localconfig.vdf",
                          read_library_testdata("localconfig_playtime_lowercase.vdf"));
  const LibraryScan scan = scan_library(root);
  ASSERT_EQ(scan.games.size(), 20u);  // two installed, eighteen played
  EXPECT_EQ(written_json(root), games_json_text(scan.games));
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

TEST(SteamGameJson, MembersInOrderWithNulls) {
  SteamGame game;
  game.appid = 7;
  game.name = "A \"quoted\"\n\x01 名";
  game.size_on_disk = 0;
  EXPECT_EQ(to_json_text(to_json(game)),
            "{\"appid\":7,\"name\":\"A \\\"quoted\\\"\\n\\u0001 名\",\"nameZh\":null,\"playtimeMinutes\":null,"
            "\"lastPlayedAt\":null,\"installed\":null,\"coverUrl\":null,\"steamOwned\":null,\"appType\":null,"
            "\"installDir\":null,\"sizeOnDisk\":0,\"installState\":null,\"familyShared\":null,\"genres\":[],"
            "\"features\":[],\"developers\":[],\"publishers\":[],\"releaseDate\":null,\"reviewPercent\":null,"
            "\"deckStatus\":null,\"chineseSupport\":null}");
}

TEST(SteamGameJson, DirectWriterMatchesTree) {
  std::vector<SteamGame> games(3);
  games[0].appid = 1;
  games[1] = SteamGame{4294967295u, "x\\y\t", "中文", UINT64_MAX, "2023-11-14T22:13:20Z", true, std::nullopt, true,
                       "game", "dir", 12345, InstallState::Paused};
  games[1].family_shared = false;
  games[1].genres = {1, 5};
  games[1].features = {2};
  games[1].developers = {"A \"B\"", "C"};
  games[1].release_date = "2023-11-14";
  games[1].review_percent = 97;
  games[1].deck_status = "verified";
  games[1].chinese_support = ChineseSupport{true, false, true};
  games[2].appid = 3;
  games[2].name = std::string("bad \xff utf8");
  games[2].family_shared = true;
  games[2].chinese_support = ChineseSupport{};
  Json tree = Json::array();
  for (const auto& game : games) tree.push_back(to_json(game));
  EXPECT_EQ(games_json_text(games), to_json_text(tree));
  EXPECT_EQ(games_json_text({}), "[]");
}

}  // namespace
}  // namespace zf::steam
