#include "core/platforms/record.hpp"

#include <fmt/format.h>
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
            R"("steamMatch":null,"installedBy":null,"lastPlayedAt":null,"installDir":null,"sizeOnDisk":null,)"
            R"("tags":[],"favorite":null,"hidden":null,"marksBy":[]})");
}

TEST(PlatformGameJson, FilledRecordWritesValues) {
  PlatformGame game{"gog|1", "gog", "1", "Game", true, 18446744073709551615ull, "https://x/y.jpg", false, 4294967295u,
                    "Steam Name"};
  EXPECT_EQ(to_json_text(to_json(game)),
            R"({"mediaKey":"gog|1","source":"gog","sourceId":"1","title":"Game","owned":true,)"
            R"("playtimeMinutes":18446744073709551615,"coverUrl":"https://x/y.jpg","steamOwned":false,)"
            R"("steamAppId":4294967295,"steamMatchName":"Steam Name","steamMatch":null,"installedBy":null,"lastPlayedAt":null,)"
            R"("installDir":null,"sizeOnDisk":null,"tags":[],"favorite":null,"hidden":null,"marksBy":[]})");
}

TEST(PlatformGameJson, InstalledRecordNamesItsLauncherThenWhereAndWhen) {
  PlatformGame game;
  game.media_key = "epic|ns:item";
  game.source = "epic";
  game.source_id = "ns:item";
  game.last_played_at = "2024-02-03T04:05:06Z";
  game.install_dir = std::filesystem::path(u8"/games/天空");
  game.size_on_disk = 123456789012ull;
  const std::pair<Launcher, const char*> launchers[] = {
      {Launcher::EpicLauncher, "epic"}, {Launcher::Legendary, "legendary"}, {Launcher::Heroic, "heroic"},
      {Launcher::GogGalaxy, "gog"},     {Launcher::Xbox, "xbox"},           {Launcher::Battlenet, "battlenet"},
      {Launcher::Amazon, "amazon"},     {Launcher::Itch, "itch"},           {Launcher::Lutris, "lutris"},
      {Launcher::Ea, "ea"},             {Launcher::Ubisoft, "ubisoft"}};
  for (const auto& [launcher, key] : launchers) {
    game.install = LauncherInstall{launcher, "ns", "item", "App"};
    const std::string text = to_json_text(to_json(game));
    EXPECT_TRUE(text.ends_with(fmt::format(R"("installedBy":"{}","lastPlayedAt":"2024-02-03T04:05:06Z",)"
                                           R"("installDir":"/games/天空","sizeOnDisk":123456789012,)"
                                           R"("tags":[],"favorite":null,"hidden":null,"marksBy":[]}})",
                                           key)))
        << text;
  }
}

TEST(PlatformGameJson, LauncherMarksFollowTheSize) {
  PlatformGame game;
  game.media_key = "lutris|3";
  game.source = "lutris";
  game.source_id = "3";
  game.tags = {"RPG", "通关"};
  game.favorite = true;
  game.hidden = false;
  game.marks_by = {Launcher::Lutris, Launcher::GogGalaxy};
  game.cover_file = std::filesystem::path("/covers/x.jpg");
  const std::string text = to_json_text(to_json(game));
  EXPECT_TRUE(text.ends_with(R"("sizeOnDisk":null,"tags":["RPG","通关"],"favorite":true,"hidden":false,)"
                             R"("marksBy":["lutris","gog"]})"))
      << text;
}

TEST(UtcText, ReadsTheLaunchersTimeForms) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"2023-11-14T22:13:20Z", "2023-11-14T22:13:20Z"},
      {"2023-11-14 22:13:20", "2023-11-14T22:13:20Z"},
      {"2023-11-14T22:13:20.123456789Z", "2023-11-14T22:13:20Z"},
      {"2023-11-15T06:13:20+08:00", "2023-11-14T22:13:20Z"},
      {"2023-11-14T20:13:20-0200", "2023-11-14T22:13:20Z"},
      {"2000-02-29T00:00:00Z", "2000-02-29T00:00:00Z"},
      {"1970-01-01T00:00:00Z", std::nullopt},
      {"2023-13-14T22:13:20Z", std::nullopt},
      {"2023-11-14", std::nullopt},
      {"2023-11-14T22:13:20Zjunk", std::nullopt},
      {"2023-11-14T22:13:20.Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(utc_text_of_timestamp(text), expected) << text;
  EXPECT_EQ(utc_text_of_unix(1700000000), "2023-11-14T22:13:20Z");
  EXPECT_EQ(utc_text_of_unix(0), std::nullopt);
  EXPECT_EQ(utc_text_of_unix(-5), std::nullopt);
  EXPECT_EQ(utc_text_of_unix(253402300800), std::nullopt);
}

TEST(MemberText, FollowsTheOneRuleForStringsNumbersAndOthers) {
  // One member for each JSON kind; " a " keeps its blanks because strings are not trimmed.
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
  // A lone 0xFF byte inside quotes is well-formed JSON apart from its invalid UTF-8.
  EXPECT_FALSE(parse_json("\"\xff\"").has_value());
  EXPECT_TRUE(parse_json("[]").has_value());
}

}  // namespace
}  // namespace zf::platforms
