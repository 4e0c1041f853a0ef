#include "core/platforms/legendary_metadata.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/platforms/test_support.hpp"
#include "core/util/file.hpp"

namespace zf::platforms {
namespace {

using testing::padded_json;
using testing::ScopedEnv;
using testing::TempDir;

const std::filesystem::path kTestdata = ZF_TESTDATA_DIR;

// A path as the notes show it: with the system's own separators.
std::string native(std::filesystem::path path) { return path.make_preferred().string(); }

// One row of the table: the text to parse and the record wanted from it. When source_id is null
// the test stops early, so title and cover are not looked at.
struct MetadataCase {
  const char* name;
  const char* text;
  const char* source_id;  // nullptr: no record
  const char* title;
  const char* cover;  // nullptr: no cover
};

// Holds no state; it only ties the test below to the rows given after it.
class LegendaryMetadataTable : public ::testing::TestWithParam<MetadataCase> {};

TEST_P(LegendaryMetadataTable, GivesIdTitleAndCover) {
  const auto& c = GetParam();
  auto game = legendary_game_from_metadata(c.text);
  if (c.source_id == nullptr) {
    EXPECT_FALSE(game.has_value());
    return;
  }
  ASSERT_TRUE(game.has_value());
  EXPECT_EQ(game->source_id, c.source_id);
  // The key is the source, a bar and the source id: "A" gives "epic|A".
  EXPECT_EQ(game->media_key, std::string("epic|") + c.source_id);
  EXPECT_EQ(game->title, c.title);
  // A null cover in the row becomes an empty optional, so the record must then have no cover at
  // all.
  EXPECT_EQ(game->cover_url, c.cover ? std::optional<std::string>(c.cover) : std::nullopt);
  EXPECT_EQ(game->owned, true);
}

// In FirstUrlWithoutBoxVertical the number 1 is no object and the boxVertical image has an empty
// url, so both are passed over and "u3" wins as the first url. In KeyImagesBeforeMetadataImages
// "k" wins although its type is not the preferred one, because a key_images array keeps
// metadata.keyImages from being read. The row names become test names, so they must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LegendaryMetadataTable,
    ::testing::Values(
        MetadataCase{"AppNameAndTitle", R"({"app_name":"A","title":"Game"})", "A", "Game", nullptr},
        MetadataCase{"EmptyAppNameUsesTitle", R"({"app_name":"","title":"Game"})", "Game", "Game", nullptr},
        MetadataCase{"OnlyAppName", R"({"app_name":"A"})", "A", "A", nullptr},
        MetadataCase{"NeitherName", R"({"app_name":"","title":""})", nullptr, nullptr, nullptr},
        MetadataCase{"BoxVerticalWins",
                     R"({"app_name":"A","key_images":[{"type":"wide","url":"u1"},{"type":"boxVertical","url":"u2"}]})",
                     "A", "A", "u2"},
        MetadataCase{"FirstUrlWithoutBoxVertical",
                     R"({"app_name":"A","key_images":[1,{"type":"boxVertical","url":""},{"url":"u3"},{"url":"u4"}]})",
                     "A", "A", "u3"},
        MetadataCase{"AppTitleWhenNoTitle", R"({"app_name":"Sugar","app_title":"Rocket"})", "Sugar", "Rocket", nullptr},
        MetadataCase{"MetadataTitleLast", R"({"app_name":"Sugar","metadata":{"title":"Inner"}})", "Sugar", "Inner",
                     nullptr},
        MetadataCase{"TitleBeforeAppTitle", R"({"app_name":"S","title":"Top","app_title":"App"})", "S", "Top", nullptr},
        MetadataCase{"TallDieselBoxFromMetadata",
                     R"({"app_name":"S","metadata":{"keyImages":[{"type":"DieselGameBox","url":"w"},)"
                     R"({"type":"DieselGameBoxTall","url":"t"}]}})",
                     "S", "S", "t"},
        MetadataCase{"KeyImagesBeforeMetadataImages",
                     R"({"app_name":"S","key_images":[{"type":"x","url":"k"}],)"
                     R"("metadata":{"keyImages":[{"type":"DieselGameBoxTall","url":"t"}]}})",
                     "S", "S", "k"},
        MetadataCase{"NotAnObject", R"([1])", nullptr, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LegendaryMetadata, RealFileGivesStoreTitleAndTallCover) {
  TempDir config;
  config.copy_in(kTestdata / "launchers/legendary_sugar.json", "metadata/Sugar.json");
  SourceBatch batch = read_legendary_folder(config.path() / "metadata");
  ASSERT_EQ(batch.games.size(), 1u);
  // The launcher's key for the same game, from the catalogue ids inside.
  EXPECT_EQ(batch.games[0].media_key, "epic|9773aa1aa54f4f7b80e44bef04986cea:530145df28a24424923f5828cc9031a1");
  EXPECT_EQ(batch.games[0].title, "Rocket League®");
  EXPECT_EQ(batch.games[0].cover_url,
            "https://cdn1.epicgames.com/item/9773aa1aa54f4f7b80e44bef04986cea/"
            "EGS_RocketLeague_PsyonixLLC_S2_1200x1600-b971eeed246678c6aa914b9ea52172ff");
  EXPECT_EQ(batch.note, "Legendary/Heroic：读到 1 个游戏");
  EXPECT_EQ(batch.note_detail, "元数据目录 " + (config.path() / "metadata").string());
}

TEST(LegendaryMetadata, RealFileWithManyPictureTypesTakesTheTallBoxArt) {
  auto text = read_file(kTestdata / "launchers/legendary_fortnite.json");
  ASSERT_TRUE(text.has_value());
  auto game = legendary_game_from_metadata(*text);
  ASSERT_TRUE(game.has_value());
  // The namespace need not be a long hexadecimal id: here it is "fn", joined to the item id by a
  // colon.
  EXPECT_EQ(game->media_key, "epic|fn:4fe75bbc5a674f4f9b356b5c90567da5");
  EXPECT_EQ(game->title, "Fortnite");
  EXPECT_EQ(game->cover_url,
            "https://cdn1.epicgames.com/item/fn/"
            "22BR_FNMRS_EGS_Launcher_1200x1600_1200x1600-38ab9e79ea5844824e9395dbafd179db");
}

TEST(LegendaryMetadata, ReadsSortedJsonFilesOnly) {
  TempDir config;
  // Written before a.json, so that the expected order can only come from the sorting.
  config.write("metadata/b.json", R"({"app_name":"B"})");
  config.write("metadata/a.json", R"({"app_name":"A"})");
  // The extension is compared as written, so ".JSON" does not count as ".json".
  config.write("metadata/c.JSON", R"({"app_name":"C"})");
  // One byte more than 262144, the largest size still read, so the file is skipped.
  config.write("metadata/d.json", padded_json(R"({"app_name":"D"})", 262145));
  SourceBatch batch = read_legendary_folder(config.path() / "metadata");
  ASSERT_EQ(batch.games.size(), 2u);
  EXPECT_EQ(batch.games[0].source_id, "A");
  EXPECT_EQ(batch.games[1].source_id, "B");
}

TEST(LegendaryMetadata, ExaminesAtMostTheFileLimit) {
  TempDir config;
  // 201 files; the one sorted last is never examined, and the skipped
  // non-object file still counts.
  config.write("metadata/000.json", "[]");
  // The padding with zeros makes the path order the same as the number order, which decides the
  // file left out.
  for (int i = 1; i <= 200; ++i) {
    // A name such as "200.json" takes 9 bytes with its closing zero, so 16 are enough.
    char name[16];
    std::snprintf(name, sizeof name, "%03d.json", i);
    config.write(std::filesystem::path("metadata") / name, R"({"app_name":")" + std::string(name) + "\"}");
  }
  SourceBatch batch = read_legendary_folder(config.path() / "metadata", LegendaryLimits{200, kLegendaryByteBudget});
  // Of the 200 files examined, 000.json to 199.json, the first holds an array and gives no record,
  // which leaves 199.
  ASSERT_EQ(batch.games.size(), 199u);
  EXPECT_EQ(batch.games.back().source_id, "199.json");
}

TEST(LegendaryMetadata, LargeLibrariesAreReadWhole) {
  // More files than older versions read (200), each the size of a real one.
  TempDir config;
  // 600 files of 20000 bytes make 12000000 bytes, well within the default budget of 64 MiB
  // (67108864 bytes).
  for (int i = 0; i < 600; ++i) {
    // In the format text doubled braces stand for single ones, so the last file begins with
    // {"app_name":"a599"}.
    config.write(fmt::format("metadata/{:03}.json", i), padded_json(fmt::format(R"({{"app_name":"a{:03}"}})", i), 20000));
  }
  SourceBatch batch = read_legendary_folder(config.path() / "metadata");
  ASSERT_EQ(batch.games.size(), 600u);
  EXPECT_EQ(batch.games.back().source_id, "a599");
}

TEST(LegendaryMetadata, GamesTheLauncherListsAreReturnedButNotCounted) {
  TempDir config;
  config.write("metadata/a.json", R"({"app_name":"A","metadata":{"namespace":"ns","id":"item"}})");
  config.write("metadata/b.json", R"({"app_name":"B","metadata":{"namespace":"","id":"item"}})");
  SourceBatch batch = read_legendary_folder(config.path() / "metadata", {}, {"epic|ns:item"});
  ASSERT_EQ(batch.games.size(), 2u);
  EXPECT_EQ(batch.games[0].source_id, "ns:item");
  EXPECT_EQ(batch.games[1].source_id, "B");  // both ids are needed
  EXPECT_EQ(batch.note, "Legendary/Heroic：读到 1 个游戏");
  EXPECT_EQ(batch.note_detail, "元数据目录 " + (config.path() / "metadata").string());
}

TEST(LegendaryMetadata, ByteBudgetEndsReadingAtTheFirstFileThatDoesNotFit) {
  TempDir config;
  // 31 full files and one of 262143 bytes leave one byte of the 8 MiB budget:
  // the two-byte file that follows ends the reading, the later small file is
  // not read either.
  for (int i = 0; i < 31; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "a%02d.json", i);
    config.write(std::filesystem::path("metadata") / name, padded_json(R"({"app_name":"x"})", 262144));
  }
  config.write("metadata/b.json", padded_json(R"({"app_name":"b"})", 262143));
  config.write("metadata/c.json", "{}");
  config.write("metadata/d.json", "1");
  // 8388608 is 32 times 262144, and the files up to b.json use 8388607 of it.
  SourceBatch batch = read_legendary_folder(config.path() / "metadata", LegendaryLimits{kLegendaryFileLimit, 8388608});
  // 31 records from the padded a files and one from b.json. The 31 share one app name and thus one
  // key, but read_legendary_folder does not drop repeats; only read_legendary_metadata does.
  EXPECT_EQ(batch.games.size(), 32u);
  EXPECT_EQ(batch.games.back().source_id, "b");
}

TEST(LegendaryMetadata, ConfigFolderFromEnvironmentInOrder) {
  // The blanks around the path must survive: a value is ignored only when it is blank as a whole,
  // and is not trimmed.
  ScopedEnv legendary("LEGENDARY_CONFIG_PATH", " /l ");
  ScopedEnv xdg("XDG_CONFIG_HOME", "/x");
  ScopedEnv home("HOME", "/h");
  // On Windows the home lookup would otherwise fall back to USERPROFILE, and the last expectation
  // could not hold.
  ScopedEnv profile("USERPROFILE", std::nullopt);
  EXPECT_EQ(legendary_config_dir(), std::filesystem::path(" /l "));
  {
    // From here on each override takes away the source just used, which brings the next one in the
    // order to light.
    ScopedEnv blank("LEGENDARY_CONFIG_PATH", " ");
    EXPECT_EQ(legendary_config_dir(), std::filesystem::path("/x/legendary"));
    ScopedEnv no_xdg("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(legendary_config_dir(), std::filesystem::path("/h/.config/legendary"));
    ScopedEnv no_home("HOME", std::nullopt);
    EXPECT_EQ(legendary_config_dir(), std::nullopt);
  }
}

TEST(LegendaryMetadata, ReadsHeroicFolderAfterLegendaryAndDropsRepeatedKeys) {
  TempDir home;
  home.copy_in(kTestdata / "launchers/legendary_sugar.json", ".config/legendary/metadata/Sugar.json");
  home.copy_in(kTestdata / "launchers/legendary_sugar.json",
               ".config/heroic/legendaryConfig/legendary/metadata/Sugar.json");
  home.copy_in(kTestdata / "launchers/heroic_barbet.json",
               ".config/heroic/legendaryConfig/legendary/metadata/Barbet.json");
  ScopedEnv legendary("LEGENDARY_CONFIG_PATH", std::nullopt);
  ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv env_home("HOME", home.path().string());
  // Where Heroic keeps its folder on Windows.
  ScopedEnv app_data("APPDATA", (home.path() / ".config").string());
  SourceBatch batch = read_legendary_metadata();
  ASSERT_EQ(batch.games.size(), 2u);
  // The launcher's key for the same game, from the catalogue ids inside.
  EXPECT_EQ(batch.games[0].media_key, "epic|9773aa1aa54f4f7b80e44bef04986cea:530145df28a24424923f5828cc9031a1");
  EXPECT_EQ(batch.games[1].media_key, "epic|3c06b15a8a2845c0b725d4f952fe00aa:92cd8e3c23a6400986db14bef51caa51");
  EXPECT_EQ(batch.games[1].title, "HITMAN");
  EXPECT_EQ(batch.note, "Legendary/Heroic：读到 1 个游戏；Legendary/Heroic：读到 2 个游戏");
  EXPECT_EQ(batch.note_detail, "元数据目录 " + native(home.path() / ".config/legendary/metadata") + "；元数据目录 " +
                                   native(home.path() / ".config/heroic/legendaryConfig/legendary/metadata"));
}

TEST(LegendaryMetadata, InstalledListNamesGamesThatAreNotDlcWithTheirFolderAndSize) {
  const auto apps = legendary_installed_apps(
      R"({"Sugar":{"app_name":"Sugar","is_dlc":false,"install_path":"/games/Sugar","install_size":20771500286},)"
      R"("Extra":{"is_dlc":true},"Old":{"install_size":-1},"Bad":1,"":{}})");
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps.at("Sugar"), (LegendaryInstallPlace{std::filesystem::path("/games/Sugar"), 20771500286ull}));
  EXPECT_EQ(apps.at("Old"), LegendaryInstallPlace{});
  for (const char* text : {"[]", "{", "1", R"({"Sugar":[]})"}) {
    EXPECT_TRUE(legendary_installed_apps(text).empty()) << text;
  }
}

TEST(LegendaryMetadata, GamesInstalledHereNameTheirLauncherAndLaunchIds) {
  TempDir home;
  // Sugar is owned in Legendary's own folder and installed through Heroic;
  // Barbet is installed by nothing.
  home.copy_in(kTestdata / "launchers/legendary_sugar.json", ".config/legendary/metadata/Sugar.json");
  home.write(".config/legendary/installed.json", "{}");
  home.copy_in(kTestdata / "launchers/legendary_sugar.json",
               ".config/heroic/legendaryConfig/legendary/metadata/Sugar.json");
  home.copy_in(kTestdata / "launchers/heroic_barbet.json",
               ".config/heroic/legendaryConfig/legendary/metadata/Barbet.json");
  home.write(".config/heroic/legendaryConfig/legendary/installed.json",
             R"({"Sugar":{"app_name":"Sugar","install_path":"/games/Sugar","is_dlc":false}})");
  ScopedEnv legendary("LEGENDARY_CONFIG_PATH", std::nullopt);
  ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv env_home("HOME", home.path().string());
  ScopedEnv app_data("APPDATA", (home.path() / ".config").string());
  SourceBatch batch = read_legendary_metadata();
  ASSERT_EQ(batch.games.size(), 2u);
  EXPECT_EQ(batch.games[0].install, (LauncherInstall{Launcher::Heroic, "9773aa1aa54f4f7b80e44bef04986cea",
                                                     "530145df28a24424923f5828cc9031a1", "Sugar"}));
  EXPECT_EQ(batch.games[0].install_dir, std::filesystem::path("/games/Sugar"));
  EXPECT_EQ(batch.games[1].install, std::nullopt);

  home.write(".config/legendary/installed.json", R"({"Sugar":{"app_name":"Sugar"}})");
  EXPECT_EQ(read_legendary_metadata().games[0].install->launcher, Launcher::Legendary);
}

TEST(LegendaryMetadata, HeroicFolderAloneIsRead) {
  TempDir config;
  config.copy_in(kTestdata / "launchers/heroic_barbet.json", "heroic/legendaryConfig/legendary/metadata/Barbet.json");
  ScopedEnv legendary("LEGENDARY_CONFIG_PATH", std::nullopt);
  // Heroic's folder hangs on XDG_CONFIG_HOME on Linux and on APPDATA on Windows, so both point at
  // the same place. Legendary's own lookup finds no "legendary/metadata" there.
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path().string());
  ScopedEnv app_data("APPDATA", config.path().string());
  SourceBatch batch = read_legendary_metadata();
  ASSERT_EQ(batch.games.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so 0 means the address begins
  // with this prefix. A missing cover becomes "" and fails the check.
  EXPECT_EQ(batch.games[0].cover_url.value_or("").rfind("https://cdn1.epicgames.com/", 0), 0u);
}

TEST(LegendaryMetadata, NoFolderGivesNoNote) {
  TempDir empty;
  // The configuration folder exists but has no "metadata" inside, which counts the same as having
  // no folder.
  ScopedEnv legendary("LEGENDARY_CONFIG_PATH", empty.path().string());
  ScopedEnv xdg("XDG_CONFIG_HOME", empty.path().string());
  SourceBatch batch = read_legendary_metadata();
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "");
}

}  // namespace
}  // namespace zf::platforms
