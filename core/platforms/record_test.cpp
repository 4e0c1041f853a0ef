#include "core/platforms/record.hpp"

#include <gtest/gtest.h>

namespace zf::platforms {
namespace {

TEST(PlatformGameJson, PsPlusRecordWritesAllKeysInOrder) {
  PlatformGame game;
  game.media_key = "psplus|730";
  game.source = "psplus";
  game.source_id = "730";
  game.steam_app_id = 730;
  EXPECT_EQ(to_json_text(to_json(game)),
            R"({"mediaKey":"psplus|730","source":"psplus","sourceId":"730","title":"","owned":null,)"
            R"("playtimeMinutes":null,"coverUrl":null,"steamOwned":null,"steamAppId":730,"steamMatchName":null,)"
            R"("steamMatch":null,"installedBy":null})");
}

TEST(PlatformGameJson, FilledRecordWritesValues) {
  PlatformGame game{"gog|1", "gog", "1", "Game", true, 18446744073709551615ull, "https://x/y.jpg", false, 4294967295u,
                    "Steam Name"};
  EXPECT_EQ(to_json_text(to_json(game)),
            R"({"mediaKey":"gog|1","source":"gog","sourceId":"1","title":"Game","owned":true,)"
            R"("playtimeMinutes":18446744073709551615,"coverUrl":"https://x/y.jpg","steamOwned":false,)"
            R"("steamAppId":4294967295,"steamMatchName":"Steam Name","steamMatch":null,"installedBy":null})");
}

TEST(PlatformGameJson, InstalledRecordNamesItsLauncherLast) {
  PlatformGame game;
  game.media_key = "epic|ns:item";
  game.source = "epic";
  game.source_id = "ns:item";
  for (const auto& [launcher, key] : {std::pair{Launcher::EpicLauncher, "epic"}, std::pair{Launcher::Legendary, "legendary"},
                                      std::pair{Launcher::Heroic, "heroic"}}) {
    game.install = LauncherInstall{launcher, "ns", "item", "App"};
    const Json json = to_json(game);
    EXPECT_EQ(json.back(), key);
    EXPECT_EQ(std::prev(json.end()).key(), "installedBy");
  }
}

TEST(MemberText, FollowsTheOneRuleForStringsNumbersAndOthers) {
  const Json object = Json::parse(R"({"s":" a ","i":12,"n":-3,"f":1.5,"b":true,"z":null,"o":{},"a":[]})");
  EXPECT_EQ(member_text(object, "s"), " a ");
  EXPECT_EQ(member_text(object, "i"), "12");
  EXPECT_EQ(member_text(object, "n"), "-3");
  EXPECT_EQ(member_text(object, "f"), "1.5");
  for (const char* key : {"b", "z", "o", "a", "missing"}) EXPECT_EQ(member_text(object, key), "") << key;
  EXPECT_EQ(member_text(Json::array(), "s"), "");
}

TEST(ParseJson, RejectsInvalidTextWithoutThrowing) {
  EXPECT_FALSE(parse_json("{").has_value());
  EXPECT_FALSE(parse_json("\"\xff\"").has_value());
  EXPECT_TRUE(parse_json("[]").has_value());
}

}  // namespace
}  // namespace zf::platforms
