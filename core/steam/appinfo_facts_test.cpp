// The facts of the app-information cache in its three layouts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/steam/appinfo.hpp"
#include "core/testing/appinfo_writer.hpp"
#include "core/util/file.hpp"

namespace zf::steam {
namespace {

using ::testing::ElementsAre;
using zf::testing::app_record;
using zf::testing::BinKvEntry;
using zf::testing::kv_int32;
using zf::testing::kv_section;
using zf::testing::kv_string;

AppInfoMap real_v28() {
  return parse_app_info(read_file(std::filesystem::path(ZF_TESTDATA_DIR) / "appinfo" / "v28_subset_88_apps.vdf").value());
}

bool is_game(const AppInfoEntry& entry) {
  std::string type = entry.app_type.value_or("");
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return type == "game";
}

TEST(AppInfoFacts, RealV28SampleGames) {
  const AppInfoMap map = real_v28();
  EXPECT_EQ(map.size(), 83u);  // 88 records, 5 of them without "common"
  std::size_t games = 0;
  for (const auto& [appid, entry] : map) games += is_game(entry) ? 1 : 0;
  EXPECT_EQ(games, 44u);  // "Game" and "game" both

  const AppInfoEntry half_life = map.at(70);
  EXPECT_EQ(half_life.name, "Half-Life");
  EXPECT_THAT(half_life.genres, ElementsAre(1));
  EXPECT_THAT(half_life.features, ElementsAre(1, 2, 8, 36, 23, 44, 49, 41, 42, 45, 46));
  EXPECT_THAT(half_life.developers, ElementsAre("Valve"));
  EXPECT_THAT(half_life.publishers, ElementsAre("Valve"));
  EXPECT_EQ(half_life.steam_release_date, 911462400u);
  EXPECT_EQ(half_life.original_release_date, 0u);
  EXPECT_EQ(half_life.review_percent, 96);
  EXPECT_EQ(half_life.deck, 2);  // playable
  EXPECT_EQ(half_life.chinese, kLanguagesListed | kChineseInterface | kChineseAudio);

  const AppInfoEntry portal = map.at(400);
  EXPECT_EQ(portal.original_release_date, 1191999600u);
  EXPECT_EQ(portal.deck, 3);  // verified
  EXPECT_EQ(portal.chinese, kLanguagesListed | kChineseInterface | kChineseSubtitles);
  EXPECT_EQ(map.at(381210).deck, 1);  // unsupported
  EXPECT_THAT(map.at(715400).genres, ElementsAre(1, 25, 3, 70));
  EXPECT_THAT(map.at(715400).publishers, ElementsAre("Ravenage Games", "2P Games"));
  // Nine developers, all kept; spaces around a name are not part of it.
  EXPECT_EQ(map.at(1938090).developers.size(), 9u);
  EXPECT_THAT(map.at(1544020).publishers, ElementsAre("KRAFTON, Inc."));
  EXPECT_EQ(map.at(322330).chinese, kLanguagesListed | kChineseInterface | kChineseAudio | kChineseSubtitles);

  // Languages listed without Simplified Chinese; no Deck state.
  EXPECT_EQ(map.at(92).chinese, kLanguagesListed);
  EXPECT_EQ(map.at(92).deck, 0);
  // An app with none of the facts but a publisher.
  const AppInfoEntry spacewar = map.at(480);
  EXPECT_TRUE(spacewar.genres.empty());
  EXPECT_TRUE(spacewar.developers.empty());
  EXPECT_THAT(spacewar.publishers, ElementsAre("Telltale Games"));
  EXPECT_EQ(spacewar.steam_release_date, 0u);
  EXPECT_EQ(spacewar.review_percent, std::nullopt);
  EXPECT_EQ(spacewar.chinese, 0);
}

// One app with every fact, the numbers both as texts and as integers.
std::vector<BinKvEntry> app_with_every_fact() {
  return {kv_int32("appid", 10),
          kv_section("common",
                     {kv_string("name", "Ten"), kv_string("type", "Game"),
                      kv_section("associations", {kv_section("0", {kv_string("type", "developer"), kv_string("name", "开发者")}),
                                                  kv_section("1", {kv_string("type", "publisher"), kv_string("name", "Pub")}),
                                                  kv_section("2", {kv_string("type", "franchise"), kv_string("name", "F")})}),
                      kv_section("genres", {kv_string("0", "23"), kv_int32("1", 70)}),
                      kv_string("primary_genre", "23"),
                      kv_section("category", {kv_string("category_2", "1"), kv_int32("category_22", 1),
                                              kv_string("category_29", "0"), kv_string("not_a_category", "1")}),
                      kv_section("supported_languages",
                                 {kv_section("english", {kv_string("supported", "true")}),
                                  kv_section("schinese", {kv_string("supported", "true"), kv_int32("full_audio", 0),
                                                          kv_string("subtitles", "true")})}),
                      kv_int32("steam_release_date", 1700000000), kv_string("original_release_date", "1600000000"),
                      kv_string("review_score", "8"), kv_int32("review_percentage", 93),
                      kv_section("steam_deck_compatibility", {kv_section("tests", {kv_string("category", "9")}),
                                                              kv_string("category", "3")})})};
}

void expect_every_fact(const AppInfoMap& map) {
  ASSERT_EQ(map.count(10), 1u);
  const AppInfoEntry ten = map.at(10);
  EXPECT_EQ(ten.name, "Ten");
  EXPECT_THAT(ten.developers, ElementsAre("开发者"));
  EXPECT_THAT(ten.publishers, ElementsAre("Pub"));
  EXPECT_THAT(ten.genres, ElementsAre(23, 70));
  EXPECT_THAT(ten.features, ElementsAre(2, 22));
  EXPECT_EQ(ten.chinese, kLanguagesListed | kChineseInterface | kChineseSubtitles);
  EXPECT_EQ(ten.steam_release_date, 1700000000u);
  EXPECT_EQ(ten.original_release_date, 1600000000u);
  EXPECT_EQ(ten.review_percent, 93);
  EXPECT_EQ(ten.deck, 3);
}

class AppInfoLayouts : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(AppInfoLayouts, EveryFactInEveryLayout) {
  zf::testing::AppInfoFile file;
  file.magic = GetParam();
  file.records = {app_record(10, app_with_every_fact()), zf::testing::simple_app(20, "Bare", "game")};
  const AppInfoMap map = parse_app_info(zf::testing::write_app_info(file));
  ASSERT_EQ(map.size(), 2u);
  expect_every_fact(map);
  // An app without any of them.
  EXPECT_EQ(map.at(20), (AppInfoEntry{"Bare", std::nullopt, "game"}));
}

TEST_P(AppInfoLayouts, CutsGiveTheWholeRecordsBefore) {
  zf::testing::AppInfoFile file;
  file.magic = GetParam();
  file.records = {zf::testing::simple_app(20, "First", "game"), app_record(10, app_with_every_fact())};
  const std::string bytes = zf::testing::write_app_info(file);
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    const AppInfoMap map = parse_app_info(std::string_view(bytes).substr(0, size));
    // A cut inside the second record never gives it half read.
    if (map.count(10) == 1) expect_every_fact(map);
  }
}

INSTANTIATE_TEST_SUITE_P(Magics, AppInfoLayouts,
                         ::testing::Values(zf::testing::kAppInfoV27Magic, zf::testing::kAppInfoV28Magic,
                                           zf::testing::kAppInfoV29Magic),
                         [](const auto& info) {
                           const char digits[] = "0123456789abcdef";
                           return std::string("layout_0x") + digits[(info.param >> 4) & 0xF] + digits[info.param & 0xF];
                         });

}  // namespace
}  // namespace zf::steam
