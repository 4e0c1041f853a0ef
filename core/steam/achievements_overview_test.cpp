/*
 * Builds Steam stats caches in a temporary folder, runs the overview over them and checks the
 * counts, the JSON text and the log line. The helpers assemble binary definition and progress
 * files as trees, and the fixture puts them where the overview looks, next to the account folders
 * or login file that decide whose progress is read. Expected values come from two sources: numbers
 * worked out by hand, and the single-game read of the same folder, whose report is reduced by
 * summarize and must be equal. The second comparison holds the streaming scans to the rules of the
 * tree-based reader, also for oddly shaped input.
 */
#include "core/steam/achievements_overview.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/testing/binary_kv_writer.hpp"
#include "core/testing/steam_machine.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/file.hpp"

namespace zf::steam {
namespace {

using namespace zf::testing;
using namespace std::string_literals;

// The low 32 bits are zero, so adding an account number puts it there unchanged: account 33
// becomes 76561197960265761.
constexpr std::uint64_t kIndividualBase = 76561197960265728ull;

BinKvEntry definition(std::string bit, std::string api_name) {
  return kv_section(std::move(bit), {kv_string("name", std::move(api_name)), kv_section("display", {})});
}

// A schema of one group holding `count` achievements (bits 0..count-1).
std::string schema_of(std::uint32_t appid, std::uint32_t group, std::uint32_t count) {
  std::vector<BinKvEntry> bits;
  for (std::uint32_t bit = 0; bit < count; ++bit) bits.push_back(definition(std::to_string(bit), fmt::format("A{}", bit)));
  // The appid section is the top level, which never counts as a group, so the group comes from the
  // numbered section below "stats". Without that level the "bits" section would have no group and
  // its entries would be ignored.
  return write_binary_kv({kv_section(std::to_string(appid),
                                     {kv_section("stats", {kv_section(std::to_string(group), {kv_section("bits", bits)})})})});
}

// Unlock times of one group by bit; 0 means listed but locked.
std::string progress_of(std::uint32_t group, std::vector<std::pair<std::string, std::int32_t>> times,
                        std::optional<std::int32_t> data_bits = std::nullopt) {
  std::vector<BinKvEntry> listed;
  for (auto& [bit, time] : times) listed.push_back(kv_int32(bit, time));
  std::vector<BinKvEntry> block{kv_section("AchievementTimes", listed)};
  // The data bits belong directly in the group's numbered section, beside "AchievementTimes" and
  // not inside it. A listed time takes precedence over them, so they decide only bits that `times`
  // leaves out.
  if (data_bits) block.insert(block.begin(), kv_int32("data", *data_bits));
  return write_binary_kv({kv_section("cache", {kv_section(std::to_string(group), block)})});
}

// Each test gets its own instance and so its own folder; files put by one test are not seen by
// another.
class AchievementOverviewTest : public ::testing::Test {
 protected:
  std::filesystem::path stats() const { return dir_ / "appcache" / "stats"; }
  void put(const std::string& name, const std::string& bytes) { write_file(stats() / name, bytes); }
  // A numbered userdata folder makes the account a candidate for progress. Create it before
  // reading, because the folders are listed once when the sources are set up.
  void account_folder(std::uint32_t account) {
    std::filesystem::create_directories(dir_ / "userdata" / std::to_string(account));
  }
  // Names the account to fall back on when no userdata folder has a progress file for the game.
  // The login file keys users by the 64-bit id, hence the added base.
  void login_user(std::uint32_t account) {
    write_file(dir_ / "config" / "loginusers.vdf",
               fmt::format("\"users\" {{ \"{}\" {{ \"timestamp\" \"1\" }} }}", kIndividualBase + account));
  }
  // Every app's summary must be what the single-game read reports.
  void expect_same_as_single_reads(const AchievementOverview& overview) {
    // Walks only the games the overview returned, so a game that was left out goes unnoticed here.
    // Tests therefore also check the number of games or the whole list.
    for (const auto& app : overview.apps) {
      const auto report = read_achievements(dir_.path(), app.appid);
      ASSERT_TRUE(report.has_value());
      EXPECT_EQ(summarize(*report), app) << app.appid;
    }
  }

  TempDir dir_;
};

TEST_F(AchievementOverviewTest, RealClientCaches) {
  for (const char* name : {"UserGameStatsSchema_322170.bin", "UserGameStats_1514243495_322170.bin",
                           "UserGameStatsSchema_1721470.bin", "UserGameStats_1514243495_1721470.bin"}) {
    put(name, read_file(std::filesystem::path(ZF_TESTDATA_DIR) / "achievements" / name).value());
  }
  // Without this folder the account in the progress file names would not be considered, and with
  // no login file either, the states would be unknown.
  account_folder(1514243495);
  const auto overview = read_achievement_overview(dir_.path());
  ASSERT_EQ(overview.apps.size(), 2u);
  EXPECT_EQ(overview.unreadable, 0u);
  const auto& geometry = overview.apps[0];
  EXPECT_EQ(geometry.appid, 322170u);
  EXPECT_EQ(geometry.total, 120u);
  EXPECT_EQ(geometry.unlocked, 102u);
  EXPECT_EQ(geometry.locked, 18u);
  EXPECT_EQ(geometry.unknown, 0u);
  EXPECT_EQ(geometry.last_unlock_at, 1706249167u);
  // A readable definition file without achievements still gives a summary of zeros; it is not
  // counted as unreadable.
  EXPECT_EQ(overview.apps[1], (AchievementSummary{1721470, 0, 0, 0, 0, std::nullopt}));
  expect_same_as_single_reads(overview);
}

TEST_F(AchievementOverviewTest, CountsStatesAndLatestUnlock) {
  account_folder(11);
  put("UserGameStatsSchema_40.bin", schema_of(40, 1, 5));
  // Bits 0 and 1 unlocked, 2 listed as locked, 3 locked by the data bits, 4 unknown.
  put("UserGameStats_11_40.bin", progress_of(1, {{"0", 1700000000}, {"1", 1700000500}, {"2", 0}}));
  put("UserGameStatsSchema_30.bin", schema_of(30, 2, 3));
  // 0b101 sets bits 0 and 2, so two of the three achievements are unlocked and bit 1 is locked.
  // Data bits carry no time, so the latest unlock stays empty.
  put("UserGameStats_11_30.bin", progress_of(2, {}, 0b101));
  put("UserGameStatsSchema_20.bin", schema_of(20, 1, 4));  // no progress file: all unknown
  const auto overview = read_achievement_overview(dir_.path());
  // The files were written in the order 40, 30, 20 but the result ascends by appid. App 40 has no
  // data bits, so bits 3 and 4, which are not listed, are unknown: 5 = 2 unlocked + 1 locked + 2
  // unknown.
  EXPECT_EQ(overview.apps, (std::vector<AchievementSummary>{
                               {20, 4, 0, 0, 4, std::nullopt},
                               {30, 3, 2, 1, 0, std::nullopt},
                               {40, 5, 2, 1, 2, 1700000500},
                           }));
  expect_same_as_single_reads(overview);
}

TEST_F(AchievementOverviewTest, EachGameChoosesItsOwnAccount) {
  account_folder(11);
  account_folder(22);
  put("UserGameStatsSchema_10.bin", schema_of(10, 1, 2));
  put("UserGameStatsSchema_20.bin", schema_of(20, 1, 2));
  // Files written in quick succession may carry equal times, and a tie goes to the first account
  // listed. Setting one file back an hour makes the choice certain.
  const auto older = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  put("UserGameStats_11_10.bin", progress_of(1, {{"0", 100}, {"1", 200}}));
  put("UserGameStats_22_10.bin", progress_of(1, {{"0", 0}}));
  std::filesystem::last_write_time(stats() / "UserGameStats_22_10.bin", older);
  put("UserGameStats_11_20.bin", progress_of(1, {{"0", 300}}));
  put("UserGameStats_22_20.bin", progress_of(1, {{"0", 0}, {"1", 0}}));
  std::filesystem::last_write_time(stats() / "UserGameStats_11_20.bin", older);
  const auto overview = read_achievement_overview(dir_.path());
  ASSERT_EQ(overview.apps.size(), 2u);
  // Account 11 is newer for app 10 and account 22 for app 20. One account used for both games
  // would get one of these two summaries wrong.
  EXPECT_EQ(overview.apps[0], (AchievementSummary{10, 2, 2, 0, 0, 200}));
  EXPECT_EQ(overview.apps[1], (AchievementSummary{20, 2, 0, 2, 0, std::nullopt}));
  expect_same_as_single_reads(overview);
}

// Structures the client does not write but a damaged or unusual cache may
// hold: the overview reads them exactly as the single-game report does.
struct UnusualCase {
  // Becomes part of the test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  std::vector<BinKvEntry> schema;    // children of the top-level section
  std::vector<BinKvEntry> progress;  // children of "cache"
};

class AchievementOverviewUnusual : public AchievementOverviewTest, public ::testing::WithParamInterface<UnusualCase> {};

// No counts are written down here; the single-game read supplies them. The size check requires the
// game to be kept even when its progress is damaged. In "bits_beyond_32", data -1 becomes 32 set
// bits: bit 31 is unlocked, while bit 32 has no place in the value and stays unknown.
TEST_P(AchievementOverviewUnusual, MatchesSingleRead) {
  account_folder(11);
  put("UserGameStatsSchema_10.bin", write_binary_kv({kv_section("10", GetParam().schema)}));
  put("UserGameStats_11_10.bin", write_binary_kv({kv_section("cache", GetParam().progress)}));
  const auto overview = read_achievement_overview(dir_.path());
  ASSERT_EQ(overview.apps.size(), 1u);
  expect_same_as_single_reads(overview);
}

// An entry counts only when its key is a number and its last "name" is a non-empty text. In
// "names_of_every_kind" that leaves bits 1, 3 and 6 of group 1; the time -7 for bit 3 is raised to
// 0, meaning locked.
BinKvEntry bits_of(std::string group, std::vector<BinKvEntry> bits) {
  return kv_section(std::move(group), {kv_section("bits", std::move(bits))});
}

// In "groups_from_ancestors" the nearest numeric key above "bits" is the group, so "Inner" is (2,
// 3), not (6, 3), and (4, 1), defined twice, counts once: three achievements in all. In
// "later_records_win_in_walk_order" a section's own values come before those of sections nested in
// it, so bit 0 ends with time 30 although 20 stands later in the file. The text "data" cancels the
// 7 before it, which leaves the nested 0 and makes bit 2 locked.
INSTANTIATE_TEST_SUITE_P(
    Cases, AchievementOverviewUnusual,
    ::testing::Values(
        UnusualCase{"names_of_every_kind",
                    {bits_of("1", {kv_section("0", {kv_string("name", "A"), kv_string("name", "")}),
                                   kv_section("1", {kv_string("name", ""), kv_string("name", "B")}),
                                   kv_section("2", {kv_string("name", "C"), kv_section("name", {})}),
                                   kv_section("3", {kv_wide_string("name", u"D")}),
                                   kv_section("4", {kv_wide_string("name", std::u16string(u"\0\0", 2))}),
                                   kv_section("5", {kv_int32("name", 1)}),
                                   kv_section("6", {kv_string("name", "\xff")}),
                                   kv_string("7", "not a section"), kv_section("x", {kv_string("name", "X")})})},
                    {kv_section("1", {kv_section("AchievementTimes", {kv_int32("0", 5), kv_int32("3", -7)})})}},
        UnusualCase{"groups_from_ancestors",
                    {kv_section("bits", {kv_section("0", {kv_string("name", "TopLevel")})}),
                     kv_section("4", {kv_section("x", {kv_section("bits", {kv_section("1", {kv_string("name", "Deep")})})})}),
                     kv_section("99999999999", {kv_section("bits", {kv_section("1", {kv_string("name", "Big")})})}),
                     kv_section("6", {kv_section("bits", {kv_section("2", {kv_string("name", "Outer"),
                                                                            kv_section("bits", {kv_section("3", {kv_string("name", "Inner")})})})})}),
                     bits_of("4", {kv_section("1", {kv_string("name", "Again")})})},
                    {kv_section("4", {kv_int32("data", 2)}), kv_section("2", {kv_section("AchievementTimes", {kv_int32("3", 9)})})}},
        UnusualCase{"later_records_win_in_walk_order",
                    {bits_of("1", {kv_section("0", {kv_string("name", "A")}), kv_section("1", {kv_string("name", "B")}),
                                   kv_section("2", {kv_string("name", "C")})})},
                    {kv_section("1", {kv_int32("data", 7), kv_section("1", {kv_int32("data", 0)}), kv_string("data", "x")}),
                     kv_section("1", {kv_section("AchievementTimes", {kv_int32("0", 0),
                                                                      kv_section("AchievementTimes", {kv_int32("0", 30)}),
                                                                      kv_int32("0", 20), kv_uint64("1", 40)})})}},
        UnusualCase{"damaged_progress",
                    {bits_of("1", {kv_section("0", {kv_string("name", "A")}), kv_section("1", {kv_string("name", "B")})})},
                    {kv_section("1", {kv_int32("data", 3), kv_section("AchievementTimes", {kv_int32("0", 11), kv_raw("\x04")})})}},
        UnusualCase{"bits_beyond_32",
                    {bits_of("1", {kv_section("31", {kv_string("name", "A")}), kv_section("32", {kv_string("name", "B")})})},
                    {kv_section("1", {kv_int32("data", -1)})}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AchievementOverviewTest, GeneratedCachesMatchSingleReads) {
  account_folder(7);
  for (std::uint32_t n = 0; n < 60; ++n) {
    const auto files = generate_achievement_caches(n);
    put(fmt::format("UserGameStatsSchema_{}.bin", files.appid), files.schema);
    // Empty progress stands for a game without a progress file, so no file is written.
    if (!files.progress.empty()) put(fmt::format("UserGameStats_7_{}.bin", files.appid), files.progress);
  }
  const auto overview = read_achievement_overview(dir_.path());
  EXPECT_EQ(overview.apps.size(), 60u);
  expect_same_as_single_reads(overview);
  // Makes sure the generated games include some with unknown states; otherwise the comparison
  // above would not cover that branch.
  const auto unknown_games = std::count_if(overview.apps.begin(), overview.apps.end(),
                                           [](const AchievementSummary& app) { return app.unknown > 0; });
  EXPECT_GT(unknown_games, 0);
}

TEST_F(AchievementOverviewTest, LoginAccountWhenNoFolderHasProgress) {
  // No userdata folder is created, so account 33 can be found only through the login file.
  login_user(33);
  put("UserGameStatsSchema_10.bin", schema_of(10, 1, 1));
  put("UserGameStats_33_10.bin", progress_of(1, {{"0", 50}}));
  const auto overview = read_achievement_overview(dir_.path());
  EXPECT_EQ(overview.apps, (std::vector<AchievementSummary>{{10, 1, 1, 0, 0, 50}}));
}

TEST_F(AchievementOverviewTest, UnreadableDefinitionsAreCountedAndLeftOut) {
  put("UserGameStatsSchema_10.bin", schema_of(10, 1, 1));
  put("UserGameStatsSchema_11.bin", "");                          // empty
  // The s suffix keeps the embedded NUL bytes; a plain literal would be cut at the first one.
  put("UserGameStatsSchema_12.bin", "\x01key\0text\0"s);          // root is not a section
  std::string too_large = schema_of(13, 1, 1);
  // The limit is inclusive, so one byte more is the smallest size refused. The size is checked
  // before parsing, so the valid schema at the start does not matter.
  too_large.resize(kCacheFileLimit + 1, '\0');
  put("UserGameStatsSchema_13.bin", too_large);
  put("UserGameStats_1_14.bin", progress_of(1, {{"0", 1}}));       // progress without definitions
  // Names the single-game read never opens.
  for (const char* name : {"UserGameStatsSchema_0.bin", "UserGameStatsSchema_010.bin", "UserGameStatsSchema_.bin",
                           "UserGameStatsSchema_4294967296.bin", "UserGameStatsSchema_15.bin.tmp", "notes.txt"}) {
    // The content is a valid schema, so a wrongly accepted name would show up as an extra game or,
    // if its file could not be opened, in the unreadable count.
    put(name, schema_of(15, 1, 1));
  }
  const auto overview = read_achievement_overview(dir_.path());
  ASSERT_EQ(overview.apps.size(), 1u);
  EXPECT_EQ(overview.apps[0].appid, 10u);
  // Files 11, 12 and 13. The progress file of app 14 adds nothing, because only definition file
  // names are listed.
  EXPECT_EQ(overview.unreadable, 3u);
}

// Opening the missing folder reports an error code instead of throwing, and the overview stays
// empty. The JSON still has both members.
TEST_F(AchievementOverviewTest, NoStatsFolder) {
  const auto overview = read_achievement_overview(dir_.path());
  EXPECT_TRUE(overview.apps.empty());
  EXPECT_EQ(achievement_overview_json_text(overview), "{\"apps\":[],\"unreadable\":0}");
}

TEST(AchievementOverviewText, MembersInOrderAndLogLine) {
  AchievementOverview overview;
  // The second entry has the largest 32-bit appid, which must not print as negative, and no unlock
  // time, which must print as null.
  overview.apps = {{10, 3, 1, 1, 1, 1700000000}, {4294967295u, 0, 0, 0, 0, std::nullopt}};
  overview.unreadable = 2;
  const std::string text = achievement_overview_json_text(overview);
  EXPECT_EQ(text,
            "{\"apps\":[{\"appid\":10,\"total\":3,\"unlocked\":1,\"locked\":1,\"unknown\":1,\"lastUnlockAt\":1700000000},"
            "{\"appid\":4294967295,\"total\":0,\"unlocked\":0,\"locked\":0,\"unknown\":0,\"lastUnlockAt\":null}],"
            "\"unreadable\":2}");
  // The text is put together by hand, so it is also parsed. With exceptions turned off, invalid
  // JSON gives a discarded value rather than a throw.
  EXPECT_FALSE(Json::parse(text, nullptr, false).is_discarded());
  EXPECT_EQ(achievement_overview_log_line(overview), "[Zenfold] achievement_overview: 2 款，跳过 2");
}

// 4294967295 is the largest value that fits 32 bits and the next one is refused. "07" is refused
// because the single-game read would open the name with "7", a different file. Prefix and suffix
// are matched with their case.
TEST(SchemaFileAppid, Names) {
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"UserGameStatsSchema_322170.bin", 322170u},
      {"UserGameStatsSchema_4294967295.bin", 4294967295u},
      {"UserGameStatsSchema_4294967296.bin", std::nullopt},
      {"UserGameStatsSchema_0.bin", std::nullopt},
      {"UserGameStatsSchema_07.bin", std::nullopt},
      {"UserGameStatsSchema_.bin", std::nullopt},
      {"UserGameStatsSchema_1a.bin", std::nullopt},
      {"UserGameStatsSchema_+1.bin", std::nullopt},
      {"UserGameStatsSchema_1.BIN", std::nullopt},
      {"usergamestatsschema_1.bin", std::nullopt},
      {"UserGameStats_1_1.bin", std::nullopt},
  };
  for (const auto& [name, appid] : cases) EXPECT_EQ(schema_file_appid(name), appid) << name;
}

}  // namespace
}  // namespace zf::steam
