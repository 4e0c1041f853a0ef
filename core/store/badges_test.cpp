/*
 * Tests the badge reports from the inside out. The first groups feed hand-made bodies and stored
 * answers straight to parse_app_details and report_from_entry, without any network. The GameBadges
 * group then runs game_badges against a local test server that counts attempts, which shows when
 * the cache answers and when the store is asked again.
 */
#include "core/store/badges.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/store/store_test_server.hpp"
#include "core/util/file.hpp"

namespace zf::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// `data` is inserted as raw JSON and may be any value: wrap(7, "null") gives
// {"7":{"success":true,"data":null}}.
std::string wrap(std::uint32_t appid, const std::string& data) {
  return "{\"" + std::to_string(appid) + "\":{\"success\":true,\"data\":" + data + "}}";
}

std::string fixture(const char* name) {
  return read_file(std::string(ZF_TESTDATA_DIR) + "/appdetails/" + name).value();
}

TEST(ParseAppDetails, ReadsCategoriesAndAchievementCount) {
  const auto entry = parse_app_details(wrap(620, fixture("data_620_cards_and_achievements.json")), 620);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry->achievements_total, 51u);
  EXPECT_EQ(entry->categories.size(), 27u);
  EXPECT_EQ(entry->categories.front(), "Single-player");
  const auto report = report_from_entry(620, *entry);
  EXPECT_EQ(report.has_cards, true);
  EXPECT_EQ(report.has_achievements, true);
  EXPECT_EQ(report.note, std::nullopt);
}

// The missing count and the false flag are separate results: one comes from the absent
// achievements total, the other from the category list.
TEST(ParseAppDetails, GameWithoutAchievementsHasNoCount) {
  const auto entry = parse_app_details(wrap(570, fixture("data_570_no_achievements.json")), 570);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry->achievements_total, std::nullopt);
  const auto report = report_from_entry(570, *entry);
  EXPECT_EQ(report.has_cards, true);
  EXPECT_EQ(report.has_achievements, false);
}

// Of the six elements two survive, in store order. The others are dropped one by one for a blank
// description, no description, not being an object, and a description that is a number; none of
// them fails the read.
TEST(ParseAppDetails, TrimsAndSkipsCategories) {
  const auto entry = parse_app_details(
      wrap(7, R"({"categories":[{"description":"  Co-op \n"},{"description":"   "},{"id":1},"text",
                                {"description":5},{"description":"单人"}]})"),
      7);
  ASSERT_TRUE(entry);
  EXPECT_THAT(entry->categories, ElementsAre("Co-op", "单人"));
}

// An array, null and an empty object all give the same empty entry. The read counts as successful,
// so game_badges would cache it.
TEST(ParseAppDetails, DataThatIsNotAnObjectIsAnEmptySuccess) {
  EXPECT_EQ(parse_app_details(wrap(7, "[1,2]"), 7), StoreEntry{});
  EXPECT_EQ(parse_app_details(wrap(7, "null"), 7), StoreEntry{});
  EXPECT_EQ(parse_app_details(wrap(7, "{}"), 7), StoreEntry{});
}

// `achievements` is the raw JSON of that member, and an empty `total` means no count is expected.
struct TotalCase {
  const char* achievements;
  std::optional<std::uint32_t> total;
};

class AchievementTotal : public ::testing::TestWithParam<TotalCase> {};

TEST_P(AchievementTotal, OnlyNonNegativeIntegersCount) {
  const auto entry =
      parse_app_details(wrap(7, std::string(R"({"achievements":)") + GetParam().achievements + "}"), 7);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->achievements_total, GetParam().total) << GetParam().achievements;
}

// 4294967297 is 2^32 + 1 and keeps only its low 32 bits, giving 1. 51.0 has an integral value but
// is parsed as a floating-point number, so it gives no count. In the last case the achievements
// member is itself a number instead of an object, which is ignored without failing the read.
INSTANTIATE_TEST_SUITE_P(Totals, AchievementTotal,
                         ::testing::Values(TotalCase{R"({"total":51})", 51u}, TotalCase{R"({"total":0})", 0u},
                                           TotalCase{R"({"total":4294967297})", 1u},
                                           TotalCase{R"({"total":-1})", std::nullopt},
                                           TotalCase{R"({"total":51.5})", std::nullopt},
                                           TotalCase{R"({"total":51.0})", std::nullopt},
                                           TotalCase{R"({"total":"51"})", std::nullopt},
                                           TotalCase{R"({})", std::nullopt}, TotalCase{"51", std::nullopt}));

class ParseAppDetailsFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(ParseAppDetailsFailure, IsAFailedRead) { EXPECT_FALSE(parse_app_details(GetParam(), 7)) << GetParam(); }

// The bodies follow the order of the checks in parse_app_details: blank, not JSON, not an object,
// no entry for 7, an entry that is not an object, success false or not a boolean, and finally no
// data. Each body passes the checks before the one it is meant to fail.
INSTANTIATE_TEST_SUITE_P(Bodies, ParseAppDetailsFailure,
                         ::testing::Values("", " \n\t ", "<html>", "{\"7\":", "[]", "{}", R"({"8":{"success":true,"data":{}}})",
                                           R"({"7":[]})", R"({"7":{"success":false}})",
                                           R"({"7":{"success":"true","data":{}}})", R"({"7":{"success":true}})"));

struct FlagCase {
  const char* category;
  bool cards;
  bool achievements;
};

class BadgeFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(BadgeFlags, FromCategories) {
  // The entry holds just the one category and no count, so each flag can come only from that text.
  const auto report = report_from_entry(7, StoreEntry{{GetParam().category}, std::nullopt});
  EXPECT_EQ(report.has_cards, GetParam().cards) << GetParam().category;
  EXPECT_EQ(report.has_achievements, GetParam().achievements) << GetParam().category;
}

// The pairs show the two matching rules: Chinese names match inside a longer category, while an
// English name with as little as an extra "!" does not match. Case makes no difference to the
// English names.
INSTANTIATE_TEST_SUITE_P(Categories, BadgeFlags,
                         ::testing::Values(FlagCase{"Steam 集换式卡牌", true, false},
                                           FlagCase{"支持集换式卡牌的游戏", true, false},
                                           FlagCase{"steam trading cards", true, false},
                                           FlagCase{"Steam Trading Cards Plus", false, false},
                                           FlagCase{"成就", false, true}, FlagCase{"Steam 成就", false, true},
                                           FlagCase{"STEAM ACHIEVEMENTS", false, true},
                                           FlagCase{"Steam Achievements!", false, false},
                                           FlagCase{"Single-player", false, false}));

// The comparison is made on the serialised text, so the key order and the explicit nulls are
// checked as well as the values.
TEST(BadgeReportJson, HasEveryKeyInOrder) {
  EXPECT_EQ(to_json_text(to_json(failed_report(570))),
            std::string(R"({"appid":570,"hasCards":null,"hasAchievements":null,"achievementsTotal":null,)"
                        R"("categories":[],"cardsUrl":"https://steamcommunity.com/my/gamecards/570",)"
                        R"("achievementsUrl":"https://steamcommunity.com/stats/570/achievements","note":")") +
                std::string(kBadgeFailureNote) + "\"}");
  // A count of 3 with only "Stats" as category still gives hasAchievements false, since the flag
  // is read from the categories alone.
  EXPECT_EQ(to_json_text(to_json(report_from_entry(9, StoreEntry{{"Stats"}, 3}))),
            R"({"appid":9,"hasCards":false,"hasAchievements":false,"achievementsTotal":3,"categories":["Stats"],)"
            R"("cardsUrl":"https://steamcommunity.com/my/gamecards/9",)"
            R"("achievementsUrl":"https://steamcommunity.com/stats/9/achievements","note":null})");
}

// Each test gets its own server, client and empty cache, because googletest builds a new fixture
// object per test. Nothing goes through the process-wide badge_cache(), so the tests cannot affect
// each other.
class GameBadges : public ::testing::Test {
 protected:
  // The reply depends on the appid and on how often it has been asked for, with the first attempt
  // numbered 1. Appids other than 570 and 8 get a status 500.
  storetest::StoreTestServer store_{[](const std::string& appid, int attempt, httplib::Response& response) {
    if (appid == "570") {
      response.set_content(wrap(570, fixture("data_570_no_achievements.json")), "application/json");
    } else if (appid == "8") {
      // Refused the first time, answered afterwards.
      response.set_content(attempt == 1 ? R"({"8":{"success":false}})" : wrap(8, R"({"categories":[]})"),
                           "application/json");
    } else {
      response.status = 500;
    }
  }};
  // The client is made from store_, so store_ must be declared before it; members are initialised
  // in declaration order and destroyed in reverse.
  std::unique_ptr<net::HttpClient> client_ = store_.client();
  BadgeCache cache_;
};

TEST_F(GameBadges, AsksTheStoreOnceAndThenAnswersFromTheCache) {
  const auto first = game_badges(570, *client_, cache_);
  EXPECT_EQ(first.has_cards, true);
  EXPECT_EQ(first.note, std::nullopt);
  const auto second = game_badges(570, *client_, cache_);
  EXPECT_EQ(to_json(second), to_json(first));
  const auto requests = store_.server().requests();
  // Equal reports alone would not prove caching, since the server gives the same answer twice; the
  // request count does.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/api/appdetails?appids=570&l=schinese");
}

// The first answer has success false and must leave no trace in the cache. The second call reaches
// the server again and gets an empty category list, so the flags turn from unknown to false.
TEST_F(GameBadges, FailedReadIsNotCached) {
  const auto first = game_badges(8, *client_, cache_);
  EXPECT_EQ(first.note, std::string(kBadgeFailureNote));
  EXPECT_EQ(first.has_cards, std::nullopt);
  const auto second = game_badges(8, *client_, cache_);
  EXPECT_EQ(second.note, std::nullopt);
  EXPECT_EQ(second.has_cards, false);
  EXPECT_THAT(second.categories, IsEmpty());
  EXPECT_EQ(store_.attempts("8"), 2);
}

// Appid 9 falls into the server's error branch. The links must still be filled in, because they
// need nothing from the store.
TEST_F(GameBadges, ErrorStatusGivesTheNoteAndTheCommunityLinks) {
  const auto report = game_badges(9, *client_, cache_);
  EXPECT_EQ(report.note, std::string(kBadgeFailureNote));
  EXPECT_EQ(report.cards_url, "https://steamcommunity.com/my/gamecards/9");
  EXPECT_EQ(report.achievements_url, "https://steamcommunity.com/stats/9/achievements");
}

TEST_F(GameBadges, UnreachableStoreGivesTheNote) {
  // Connections to the store's host are redirected to a local port that was just found free, so no
  // server answers. Appid 570 is one the fixture's server would answer, which ties the failure to
  // the connection and not to the appid.
  net::HttpClient nowhere(net::HttpClientSettings{},
                          net::CurlNetSettings("", {"store.steampowered.com:443:127.0.0.1:" +
                                                    std::to_string(nettest::free_loopback_port())}));
  EXPECT_EQ(game_badges(570, nowhere, cache_).note, std::string(kBadgeFailureNote));
}

}  // namespace
}  // namespace zf::store
