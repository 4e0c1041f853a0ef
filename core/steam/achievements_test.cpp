/*
 * Checks how cached achievement definitions and per-account progress files under a Steam root turn
 * into one AchievementReport. Fixture tests build a small Steam tree in a temporary directory and
 * then call report(), which reads it back from disk, so files, folders and file times must be in
 * place before that call. Definitions decide which items exist; folders, progress files and the
 * login list decide the account; progress decides each item's state. Parameterized suites cover
 * language choice, icon addresses and the hidden flag, and the closing tests check JSON text, the
 * log line and single-file reading without the fixture.
 */
#include "core/steam/achievements.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/net/hosts.hpp"
#include "core/testing/binary_kv_writer.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/file.hpp"

namespace zf::steam {
namespace {

using namespace zf::testing;
using namespace std::string_literals;

constexpr std::uint32_t kApp = 322170;
// Added to a 32-bit account id to form the 64-bit key of a loginusers.vdf entry; the report is
// expected to give the small id back, as with 42 in LoginAccountWhenNoProgressFile.
constexpr std::uint64_t kIndividualBase = 76561197960265728ull;

// One achievement definition as the client's schema stores it.
BinKvEntry definition(std::string bit, std::string api_name, std::vector<BinKvEntry> display = {}) {
  // The bit number is the section's key and stays text, so a test can also pass a key such as
  // "abc" that is no number.
  return kv_section(std::move(bit), {kv_string("name", std::move(api_name)), kv_section("display", std::move(display))});
}

// Wraps the bits as app id / stats / group / bits. It builds a single group, so a test that needs
// several groups or odd nesting writes the tree out itself.
std::vector<BinKvEntry> schema_with(std::string group, std::vector<BinKvEntry> bits) {
  return {kv_section(std::to_string(kApp),
                     {kv_section("stats", {kv_section(std::move(group), {kv_string("type", "4"),
                                                                          kv_section("bits", std::move(bits))})})})};
}

// GoogleTest makes a new fixture object for each test, so each one starts from its own TempDir and
// sees no files of another.
class AchievementsTest : public ::testing::Test {
 protected:
  std::filesystem::path stats() const { return dir_ / "appcache" / "stats"; }
  void schema(const std::vector<BinKvEntry>& entries) {
    write_file(stats() / fmt::format("UserGameStatsSchema_{}.bin", kApp), write_binary_kv(entries));
  }
  // The file name carries the account first and the app second, and the children go below one
  // "cache" root section. Tests that write progress also create the account's userdata folder.
  void progress(std::uint32_t account, const std::vector<BinKvEntry>& children) {
    write_file(stats() / fmt::format("UserGameStats_{}_{}.bin", account, kApp),
               write_binary_kv({kv_section("cache", children)}));
  }
  void account_folder(std::string name) { std::filesystem::create_directories(dir_ / "userdata" / name); }
  void login_user(std::uint32_t account) {
    write_file(dir_ / "config" / "loginusers.vdf",
               fmt::format("\"users\" {{ \"{}\" {{ \"timestamp\" \"1\" }} }}", kIndividualBase + account));
  }
  // A failed read is recorded by EXPECT, which does not stop the test, and an empty report is
  // returned so that later checks still have a value. Tests that expect an error call
  // read_achievements directly instead.
  AchievementReport report(std::uint32_t appid = kApp) {
    auto result = read_achievements(dir_.path(), appid);
    EXPECT_TRUE(result.has_value());
    return result.value_or(AchievementReport{});
  }

  TempDir dir_;
};

TEST_F(AchievementsTest, MissingDefinitionsGiveNoteAndNoAccount) {
  // A login is present, yet accountId is expected to be null: without definitions the report names
  // no account.
  login_user(5);
  const auto answer = to_json(report());
  EXPECT_EQ(to_json_text(answer),
            "{\"appid\":322170,\"available\":false,\"total\":0,\"unlocked\":null,\"progressAvailable\":false,"
            "\"accountId\":null,\"items\":[],\"note\":\"本机还没有这款游戏的成就缓存：先在 Steam "
            "里启动一次该游戏，或打开它的成就页，让缓存落盘。\"}");
}

TEST_F(AchievementsTest, EmptyDefinitionFileCountsAsMissing) {
  write_file(stats() / fmt::format("UserGameStatsSchema_{}.bin", kApp), "");
  // A file of zero bytes gives the same note as a missing one, not a parse error.
  EXPECT_THAT(report().note, ::testing::Optional(::testing::StartsWith("本机还没有")));
}

TEST_F(AchievementsTest, DefinitionFileSizeLimitIsInclusive) {
  std::string bytes = write_binary_kv(schema_with("1", {definition("0", "ACH")}));
  bytes.resize(kCacheFileLimit, '\0');  // bytes after the top-level entry are ignored
  write_file(stats() / fmt::format("UserGameStatsSchema_{}.bin", kApp), bytes);
  EXPECT_EQ(report().total, 1u);
  // One byte past kCacheFileLimit turns the same content into an unavailable report with a note;
  // the read itself still succeeds.
  bytes.push_back('\0');
  write_file(stats() / fmt::format("UserGameStatsSchema_{}.bin", kApp), bytes);
  const auto too_large = report();
  EXPECT_FALSE(too_large.available);
  EXPECT_EQ(too_large.note, "成就定义缓存超过 8MB，已跳过");
}

TEST_F(AchievementsTest, UnreadableDefinitionStructureFails) {
  // The s suffix keeps the embedded zero bytes, where a plain literal would end at the first one.
  // The root here holds a text instead of a section, which is reported as an error and not as a
  // note.
  write_file(stats() / fmt::format("UserGameStatsSchema_{}.bin", kApp), "\x01key\0text\0"s);
  const auto result = read_achievements(dir_.path(), kApp);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (CommandError{"parse_failed", "成就缓存解析失败（根节点不是容器）"}));
}

TEST_F(AchievementsTest, AppidZeroIsInvalid) {
  const auto result = read_achievements(dir_.path(), 0);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (CommandError{"invalid", "appid 无效"}));
}

TEST_F(AchievementsTest, GroupComesFromNearestNumberedAncestor) {
  // Two of these definitions survive. "A" sits in bits below "3", and "Deep" skips the unnumbered
  // "x" and takes 7. "NoGroup" has only the app's root section above its bits, which does not
  // count as a group, and 99999999999 does not fit 32 bits. Below "7", the key "abc" is no bit
  // number, "3" is a text instead of a section, and bit 4 has an empty name.
  schema({kv_section("322170", {kv_section("stats", {kv_section("3", {kv_section("bits", {definition("5", "A")})})}),
                                kv_section("bits", {definition("1", "NoGroup")}),
                                kv_section("99999999999", {kv_section("bits", {definition("1", "TooBig")})}),
                                kv_section("7", {kv_section("x", {kv_section("bits", {definition("2", "Deep"),
                                                                                       definition("abc", "NoBit"),
                                                                                       kv_string("3", "not a section"),
                                                                                       definition("4", "")})})})})});
  const auto items = report().items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].api_name, "A");
  EXPECT_EQ(items[0].group, 3u);
  EXPECT_EQ(items[0].bit, 5u);
  EXPECT_EQ(items[1].api_name, "Deep");
  EXPECT_EQ(items[1].group, 7u);
}

TEST_F(AchievementsTest, ItemsAreOrderedAndLaterDuplicatesWin) {
  // Bits sort as numbers, so 2 comes before 10, where text order would put "10" first. Key "2"
  // occurs twice and the later "B2bis" replaces "B2", leaving two items.
  schema(schema_with("2", {definition("10", "B10"), definition("2", "B2"), definition("2", "B2bis")}));
  const auto items = report().items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].api_name, "B2bis");
  EXPECT_EQ(items[1].bit, 10u);
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores. The two lists are the per-language children of "name" and "desc"; the last two
// members are the expected results.
struct LocalizedCase {
  const char* label;
  std::vector<BinKvEntry> names;
  std::vector<BinKvEntry> descriptions;
  std::string name;
  std::string locale;
};

// Adds the parameter to the existing fixture, because these cases need schema files on disk.
// AchievementIcon needs none and uses TestWithParam directly.
class AchievementLocale : public AchievementsTest, public ::testing::WithParamInterface<LocalizedCase> {};

TEST_P(AchievementLocale, PicksText) {
  schema(schema_with("1", {definition("0", "A", {kv_section("name", GetParam().names),
                                                  kv_section("desc", GetParam().descriptions)})}));
  const auto items = report().items;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, GetParam().name);
  EXPECT_EQ(items[0].locale, GetParam().locale);
}

// The order of preference is schinese, tchinese, english, then whatever other language has text.
// An empty text is passed over, as if the language were absent. In locale_from_description the
// name holds only an integer, so it stays empty and the locale comes from the description,
// "german".
INSTANTIATE_TEST_SUITE_P(
    Cases, AchievementLocale,
    ::testing::Values(
        LocalizedCase{"schinese_first", {kv_string("english", "E"), kv_string("schinese", "简")}, {}, "简", "schinese"},
        LocalizedCase{"tchinese_before_english", {kv_string("english", "E"), kv_string("tchinese", "繁")}, {}, "繁",
                      "tchinese"},
        LocalizedCase{"empty_schinese_skipped", {kv_string("schinese", ""), kv_string("english", "E")}, {}, "E",
                      "english"},
        LocalizedCase{"any_other_language", {kv_string("french", "F")}, {}, "F", "french"},
        LocalizedCase{"locale_from_description", {kv_int32("english", 1)}, {kv_string("german", "D")}, "", "german"},
        LocalizedCase{"nothing", {}, {}, "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// An integer under a language key does not count as text, even for a preferred language, so both
// halves of the pair stay empty.
TEST(PickLocalized, SectionOfOtherKindsGivesNothing) {
  EXPECT_EQ(pick_localized({BinKvNode{"english", std::int64_t{3}}}), (std::pair<std::string, std::string>{"", ""}));
}

// No suffix means that no address is expected at all.
struct IconCase {
  std::string file;
  std::optional<std::string> suffix;
};

class AchievementIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(AchievementIcon, BuildsAddress) {
  const auto url = achievement_icon_url(730, GetParam().file);
  // Returning here keeps the dereference of the suffix below from running on an empty optional.
  if (!GetParam().suffix) {
    EXPECT_EQ(url, std::nullopt);
    return;
  }
  EXPECT_EQ(url, fmt::format("https://{}/community_assets/images/apps/730/{}", hosts::kSteamCommunityCdn,
                             *GetParam().suffix));
}

// Surrounding blanks are trimmed and the letter case is kept, so " ABC.PNG " gives "ABC.PNG".
// Extensions are recognized whatever their case; "x.bmp" has none of the recognized ones and gets
// ".jpg" appended. A name of blanks alone counts as empty.
INSTANTIATE_TEST_SUITE_P(Cases, AchievementIcon,
                         ::testing::Values(IconCase{"abc", "abc.jpg"}, IconCase{" ABC.PNG ", "ABC.PNG"},
                                           IconCase{"x.jpeg", "x.jpeg"}, IconCase{"x.WebP", "x.WebP"},
                                           IconCase{"x.gif", "x.gif"}, IconCase{"x.bmp", "x.bmp.jpg"},
                                           IconCase{"", std::nullopt}, IconCase{"  ", std::nullopt}));

struct HiddenCase {
  const char* label;
  BinKvEntry hidden;
  bool expected;
};

class AchievementHidden : public AchievementsTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(AchievementHidden, ReadsFlag) {
  schema(schema_with("1", {definition("0", "A", {GetParam().hidden})}));
  EXPECT_EQ(report().items.at(0).hidden, GetParam().expected);
}

// A nonzero integer hides the item, and so does text that reads as one, such as "2". Text like
// "1.0" or "yes" is not a whole number and gives false, as does a float, even 1.0.
INSTANTIATE_TEST_SUITE_P(Cases, AchievementHidden,
                         ::testing::Values(HiddenCase{"int_one", kv_int32("hidden", 1), true},
                                           HiddenCase{"int_zero", kv_int32("hidden", 0), false},
                                           HiddenCase{"uint64", kv_uint64("hidden", 5), true},
                                           HiddenCase{"text_one", kv_string("hidden", "1"), true},
                                           HiddenCase{"text_zero", kv_string("hidden", "0"), false},
                                           HiddenCase{"text_two", kv_string("hidden", "2"), true},
                                           HiddenCase{"text_fraction", kv_string("hidden", "1.0"), false},
                                           HiddenCase{"text_word", kv_string("hidden", "yes"), false},
                                           HiddenCase{"float", kv_float("hidden", 1.0f), false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AchievementsTest, IconsFromDisplay) {
  // The bare name "on" gets ".jpg", while the integer under icon_gray is not a text and leaves
  // that address empty.
  schema(schema_with("1", {definition("0", "A", {kv_string("icon", "on"), kv_int32("icon_gray", 3)})}));
  const auto item = report().items.at(0);
  EXPECT_THAT(item.icon_url, ::testing::Optional(::testing::EndsWith("/apps/322170/on.jpg")));
  EXPECT_EQ(item.icon_gray_url, std::nullopt);
}

TEST_F(AchievementsTest, UnlockTimesDecideState) {
  schema(schema_with("3", {definition("5", "Five"), definition("6", "Six"), definition("7", "Seven")}));
  account_folder("11");
  // Bit 5 has a time and is unlocked, bit 6 has time 0 and is locked, and bit 7 has no entry. With
  // no "data" value to fall back on, bit 7 stays unknown.
  progress(11, {kv_section("3", {kv_section("AchievementTimes", {kv_int32("5", 1700000000), kv_int32("6", 0)})})});
  const auto result = report();
  EXPECT_TRUE(result.progress_available);
  EXPECT_EQ(result.account_id, 11u);
  EXPECT_EQ(result.unlocked, 1u);
  EXPECT_EQ(result.note, std::nullopt);
  ASSERT_EQ(result.items.size(), 3u);
  EXPECT_EQ(result.items[0].unlocked, true);
  EXPECT_EQ(result.items[0].unlock_ts, 1700000000u);
  EXPECT_EQ(result.items[1].unlocked, false);
  EXPECT_EQ(result.items[1].unlock_ts, std::nullopt);
  // The state is an optional with three outcomes: an empty one equals neither true nor false, so
  // this checks for unknown, not locked.
  EXPECT_EQ(result.items[2].unlocked, std::nullopt);
}

TEST_F(AchievementsTest, BlockDataBitsGiveStateWithoutTime) {
  schema(schema_with("3", {definition("0", "Zero"), definition("1", "One"), definition("3", "Three"),
                           definition("31", "Last"), definition("40", "Beyond")}));
  account_folder("11");
  // 0x80000009 sets bits 0, 3 and 31; the cast is needed because the entry is a signed 32-bit
  // value and bit 31 is its sign. Bit 3 is set, but its recorded time of 0 takes precedence and
  // makes it locked. Bit 40 lies beyond the 32 bits and has no time, so it is unknown. That leaves
  // bits 0 and 31 as the two unlocked.
  progress(11, {kv_section("3", {kv_int32("data", static_cast<std::int32_t>(0x80000009u)),
                                 kv_section("AchievementTimes", {kv_int32("3", 0), kv_int32("1", -7)})})});
  const auto result = report();
  ASSERT_EQ(result.items.size(), 5u);
  EXPECT_EQ(result.items[0].unlocked, true);  // bit set, no time recorded
  EXPECT_EQ(result.items[0].unlock_ts, std::nullopt);
  EXPECT_EQ(result.items[1].unlocked, false);  // a recorded time keeps its meaning (negative reads as 0)
  EXPECT_EQ(result.items[2].unlocked, false);
  EXPECT_EQ(result.items[3].unlocked, true);
  EXPECT_EQ(result.items[4].unlocked, std::nullopt);
  EXPECT_EQ(result.unlocked, 2u);
}

TEST_F(AchievementsTest, NewestProgressFileChoosesAccount) {
  schema(schema_with("1", {definition("0", "A")}));
  // "0", "abc" and "99999999999" are no usable 32-bit account ids; their folders must not disturb
  // the choice between 11 and 12.
  for (const char* name : {"11", "12", "0", "abc", "99999999999"}) account_folder(name);
  progress(11, {});
  progress(12, {});
  // Times are set by hand because two files written back to back could carry the same one. Both
  // are placed relative to a single reading of the clock, and moving only account 12's file from
  // an hour before to an hour after flips the answer.
  const auto now = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time(stats() / fmt::format("UserGameStats_11_{}.bin", kApp), now);
  std::filesystem::last_write_time(stats() / fmt::format("UserGameStats_12_{}.bin", kApp), now - std::chrono::hours(1));
  EXPECT_EQ(report().account_id, 11u);
  std::filesystem::last_write_time(stats() / fmt::format("UserGameStats_12_{}.bin", kApp), now + std::chrono::hours(1));
  EXPECT_EQ(report().account_id, 12u);
}

TEST_F(AchievementsTest, LoginAccountWhenNoProgressFile) {
  schema(schema_with("1", {definition("0", "A")}));
  account_folder("11");
  // Account 11 has a folder but no progress file for this app, so the login's account 42 is
  // reported instead. The unlocked count is then empty rather than 0, since nothing is known.
  login_user(42);
  const auto result = report();
  EXPECT_EQ(result.account_id, 42u);
  EXPECT_FALSE(result.progress_available);
  EXPECT_EQ(result.unlocked, std::nullopt);
  EXPECT_EQ(result.note, "本机没有这款游戏的成就进度缓存（解锁状态未知）");
  EXPECT_EQ(result.items.at(0).unlocked, std::nullopt);
}

TEST_F(AchievementsTest, NoAccountAtAll) {
  schema(schema_with("1", {definition("0", "A")}));
  // With neither folders nor a login list, the definitions alone still make the report available;
  // only the progress part is missing, with a note of its own.
  const auto result = report();
  EXPECT_EQ(result.account_id, std::nullopt);
  EXPECT_TRUE(result.available);
  EXPECT_EQ(result.note, "本机没有可用的 Steam 账号进度缓存（解锁状态未知）");
}

TEST_F(AchievementsTest, UnreadableProgressIsANote) {
  schema(schema_with("1", {definition("0", "A")}));
  account_folder("11");
  // The root here is a number instead of a section. The same fault that fails the whole read in a
  // definition file only costs the progress here: the account stays 11 and the parse message is
  // carried inside the note.
  write_file(stats() / fmt::format("UserGameStats_11_{}.bin", kApp), "\x02x\0\0\0\0\0"s);
  const auto result = report();
  EXPECT_FALSE(result.progress_available);
  EXPECT_EQ(result.account_id, 11u);
  EXPECT_EQ(result.note, "成就进度缓存解析失败：成就缓存解析失败（根节点不是容器）");
}

TEST_F(AchievementsTest, RealClientCaches) {
  const auto copy = [&](const std::string& name) {
    write_file(stats() / name, read_file(std::filesystem::path(ZF_TESTDATA_DIR) / "achievements" / name).value());
  };
  copy("UserGameStatsSchema_322170.bin");
  copy("UserGameStats_1514243495_322170.bin");
  copy("UserGameStatsSchema_1721470.bin");
  copy("UserGameStats_1514243495_1721470.bin");
  account_folder("1514243495");
  const auto result = report();
  EXPECT_EQ(result.total, 120u);
  EXPECT_EQ(result.unlocked, 102u);
  EXPECT_EQ(result.account_id, 1514243495u);
  // Compares whole items, so a second identical copy of the first one would be counted.
  EXPECT_EQ(std::count(result.items.begin(), result.items.end(), result.items[0]), 1);
  // Comparing with false leaves out items of unknown state, which a plain negation of the optional
  // would count as well. The 18 locked and 102 unlocked add up to the total of 120, so no item is
  // unknown.
  const auto locked = std::count_if(result.items.begin(), result.items.end(),
                                    [](const AchievementItem& item) { return item.unlocked == false; });
  EXPECT_EQ(locked, 18);
  const AchievementItem& first = result.items.at(0);
  EXPECT_EQ(first.api_name, "geometry.ach.level01a");
  EXPECT_EQ(first.name, "Stereo Bump");
  EXPECT_EQ(first.locale, "english");
  EXPECT_EQ(first.unlock_ts, 1706249167u);
  EXPECT_FALSE(first.hidden);
  EXPECT_THAT(first.icon_url, ::testing::Optional(::testing::EndsWith("/322170/9430df8cfb53bbc24b31566e3fbca2e44fa1ff0e.jpg")));

  // An app whose definitions hold no achievements is still available, and with progress present
  // its unlocked count is 0, not empty.
  const auto empty = report(1721470);
  EXPECT_TRUE(empty.available);
  EXPECT_EQ(empty.total, 0u);
  EXPECT_TRUE(empty.progress_available);
  EXPECT_EQ(empty.unlocked, 0u);
}

TEST(AchievementJson, ItemMembersInOrder) {
  AchievementItem item;
  item.api_name = "A";
  item.group = 1;
  item.bit = 2;
  item.unlocked = true;
  item.unlock_ts = 5;
  // Comparing the full text pins the member order, and shows that absent icon addresses are
  // written as null instead of being left out.
  EXPECT_EQ(to_json_text(to_json(item)),
            "{\"apiName\":\"A\",\"name\":\"\",\"description\":\"\",\"locale\":\"\",\"hidden\":false,\"iconUrl\":null,"
            "\"iconGrayUrl\":null,\"group\":1,\"bit\":2,\"unlocked\":true,\"unlockTs\":5}");
}

TEST(AchievementLogLine, WritesOptionalCount) {
  AchievementReport report;
  report.appid = 10;
  report.total = 3;
  // An empty count is written as None and a present one as Some(2), so the log tells unknown apart
  // from 0.
  EXPECT_EQ(achievements_log_line(report), "[Zenfold] achievements(10): 3 条，解锁 None（进度缓存 false）");
  report.unlocked = 2;
  report.progress_available = true;
  EXPECT_EQ(achievements_log_line(report), "[Zenfold] achievements(10): 3 条，解锁 Some(2)（进度缓存 true）");
}

TEST(ReadCacheFile, Outcomes) {
  TempDir dir;
  EXPECT_EQ(read_cache_file(dir / "missing.bin").error(), CacheFileError::NotFound);
  // A directory gives the same outcome as a missing path, not an error of its own.
  EXPECT_EQ(read_cache_file(dir.path()).error(), CacheFileError::NotFound);
  write_file(dir / "empty.bin", "");
  EXPECT_EQ(read_cache_file(dir / "empty.bin").error(), CacheFileError::Empty);
  write_file(dir / "one.bin", "x");
  EXPECT_EQ(read_cache_file(dir / "one.bin").value(), "x");
}

}  // namespace
}  // namespace zf::steam
