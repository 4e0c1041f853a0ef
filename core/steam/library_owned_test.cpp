// The library with the account's licences: owned games listed whether
// installed or not, and what each game is from the app-information cache.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/steam/library.hpp"
#include "core/steam/library_machine_fixture.hpp"
#include "core/testing/licence_cache_writer.hpp"
#include "core/testing/package_info_writer.hpp"

namespace zf::steam {
namespace {

using ::testing::ElementsAre;
using zf::testing::kv_int32;
using zf::testing::kv_section;
using zf::testing::kv_string;
using zf::testing::LicenceRecord;

constexpr std::uint32_t kAccount = 1;  // the login account of the fixture's play times
constexpr std::uint32_t kFamily = 4242;

class OwnedLibraryTest : public LibraryScanTest {
 protected:
  void SetUp() override {
    config_folders(folder("0", library(), {10, 1000}));
    manifest(library(), 10, "Free tool");   // no licence covers it
    manifest(library(), 1000, "Bought");    // an own licence covers it
    playtimes(playtime(1001, 5, 1700000000) + playtime(20, 3, 1700000000));  // 20: played, no licence
    app_info({game_with_facts(1000), zf::testing::simple_app(10, "Free tool", "Tool"),
              zf::testing::simple_app(20, "Weekend", "game"), zf::testing::simple_app(1001, "Owned DLC", "DLC"),
              zf::testing::simple_app(1003, "Never installed", "Game"), zf::testing::simple_app(1004, "Tool", "tool"),
              zf::testing::simple_app(2000, "Family game", "game"), zf::testing::simple_app(7, "Base", "game"),
              zf::testing::simple_app(3000, "Expired", "game"), zf::testing::simple_app(4000, "Gift", "game"),
              zf::testing::simple_app(5000, "Both", "game")});
    zf::testing::write_file(root() / "appcache" / "packageinfo.vdf",
                            zf::testing::write_package_info({{0, {7}, false},
                                                             {100, {1000, 1001, 1002, 1003, 1004, 5000}, false},
                                                             {101, {2000, 5000}, false},
                                                             {102, {3000}, false},
                                                             {104, {4000}, true}}));
  }
  void licences(const std::vector<LicenceRecord>& records, std::uint32_t account = kAccount) {
    zf::testing::write_file(root() / "userdata" / std::to_string(kAccount) / "config" / "licensecache",
                            zf::testing::write_licence_cache(records, account));
  }
  static std::vector<LicenceRecord> every_kind() {
    return {{.package_id = 0},                                  // the free base package
            {.package_id = 101, .owner_id = kFamily},            // a family member's
            {.package_id = 100, .owner_id = kAccount},           // own
            {.package_id = 102, .flags = 0x208},                 // expired
            {.package_id = 103},                                 // not in the package cache
            {.package_id = 104}};                                // counts as unowned
  }
  static zf::testing::AppInfoRecord game_with_facts(std::uint32_t appid) {
    return zf::testing::app_record(
        appid, {kv_int32("appid", static_cast<std::int32_t>(appid)),
                kv_section("common", {kv_string("name", "Bought"), kv_string("type", "game"),
                                      kv_section("genres", {kv_string("0", "1"), kv_string("1", "5")}),
                                      kv_section("category", {kv_string("category_2", "1")}),
                                      kv_section("associations",
                                                 {kv_section("0", {kv_string("type", "developer"), kv_string("name", "Dev")}),
                                                  kv_section("1", {kv_string("type", "publisher"), kv_string("name", "Pub")})}),
                                      kv_string("original_release_date", "1600000000"),
                                      kv_string("review_score", "0"), kv_string("review_percentage", "50"),
                                      kv_section("steam_deck_compatibility", {kv_string("category", "3")}),
                                      kv_section("supported_languages",
                                                 {kv_section("schinese", {kv_string("subtitles", "true")})})})});
  }
};

TEST_F(OwnedLibraryTest, ListsEveryOwnedGameWithItsOwnership) {
  licences(every_kind());
  const LibraryScan scan = scan_library(root());
  std::vector<std::uint32_t> ids;
  for (const auto& game : scan.games) ids.push_back(game.appid);
  // 10 installed and 20, 1001 played stay; 1003, 2000 and 5000 are owned
  // games; 1004 (a tool), 7 (package 0), 3000 (expired) and 4000 (a gift)
  // are not listed.
  EXPECT_THAT(ids, ElementsAre(10, 20, 1000, 1001, 1003, 2000, 5000));
  EXPECT_EQ(scan.owned, (LibrarySources{kIndividualAccountBase + kAccount, LicenceState::Read, 4, 1, 1}));
  EXPECT_EQ(read_library_sources(root()), scan.owned);
  std::string written;
  write_games_json(read_library(root()), [&](std::string_view piece) { written += piece; });
  EXPECT_EQ(written, games_json_text(scan.games));

  EXPECT_EQ(game(10).steam_owned, false);
  EXPECT_EQ(game(10).installed, true);
  EXPECT_EQ(game(10).family_shared, std::nullopt);
  EXPECT_EQ(game(20).steam_owned, false);
  EXPECT_EQ(game(1001).steam_owned, true);
  EXPECT_EQ(game(1001).playtime_minutes, 5u);
  const SteamGame never = game(1003);
  EXPECT_EQ(never.name, "Never installed");
  EXPECT_EQ(never.installed, false);
  EXPECT_EQ(never.steam_owned, true);
  EXPECT_EQ(never.family_shared, false);
  EXPECT_EQ(never.install_state, std::nullopt);
  EXPECT_EQ(game(2000).family_shared, true);
  EXPECT_EQ(game(5000).family_shared, false);  // an own licence covers it too
}

TEST_F(OwnedLibraryTest, GamesCarryTheirFacts) {
  const SteamGame bought = game(1000);
  EXPECT_THAT(bought.genres, ElementsAre(1, 5));
  EXPECT_THAT(bought.features, ElementsAre(2));
  const Json written = to_json(bought);
  EXPECT_EQ(written["genres"], Json::parse(R"(["动作","#5"])"));
  EXPECT_EQ(written["features"], Json::parse(R"(["单人"])"));
  EXPECT_THAT(bought.developers, ElementsAre("Dev"));
  EXPECT_THAT(bought.publishers, ElementsAre("Pub"));
  EXPECT_EQ(bought.release_date, "2020-09-13");  // the original date, no Steam date
  EXPECT_EQ(bought.review_percent, std::nullopt);  // a review score of 0
  EXPECT_EQ(bought.deck_status, "verified");
  EXPECT_EQ(bought.chinese_support, (ChineseSupport{false, false, true}));
  const SteamGame tool = game(10);
  EXPECT_TRUE(tool.genres.empty());
  EXPECT_EQ(tool.chinese_support, std::nullopt);
  EXPECT_EQ(tool.deck_status, std::nullopt);
}

TEST_F(OwnedLibraryTest, WithoutAGoodCacheTheLibraryIsTodays) {
  const auto today = [&] {
    std::vector<std::pair<std::uint32_t, std::optional<bool>>> owned;
    for (const auto& game : scan_library(root()).games) owned.emplace_back(game.appid, game.steam_owned);
    return owned;
  };
  const std::vector<std::pair<std::uint32_t, std::optional<bool>>> expected = {
      {10, true}, {20, std::nullopt}, {1000, true}, {1001, std::nullopt}};
  EXPECT_EQ(today(), expected);
  EXPECT_EQ(scan_library(root()).owned.licences, LicenceState::Missing);
  licences(every_kind(), kAccount + 1);  // another account's file
  EXPECT_EQ(today(), expected);
  EXPECT_EQ(scan_library(root()).owned.licences, LicenceState::Unreadable);
  EXPECT_EQ(read_library_sources(root()), (LibrarySources{kIndividualAccountBase + kAccount, LicenceState::Unreadable, 0, 0, 0}));
  std::string cut = zf::testing::write_licence_cache(every_kind(), kAccount);
  cut.resize(cut.size() / 2);
  zf::testing::write_file(root() / "userdata" / "1" / "config" / "licensecache", cut);
  EXPECT_EQ(today(), expected);
  EXPECT_EQ(game(1000).family_shared, std::nullopt);
}

TEST_F(OwnedLibraryTest, AnotherAccountIsChosenByItsId) {
  licences(every_kind());
  // Account 2 has no files: nothing played, no licences.
  const LibraryScan other = scan_library(root(), 2);
  EXPECT_EQ(other.owned.account, kIndividualAccountBase + 2);
  EXPECT_EQ(other.owned.licences, LicenceState::Missing);
  EXPECT_EQ(other.games.size(), 2u);  // the installed ones
}

}  // namespace
}  // namespace zf::steam
