#include "core/steam/account.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "core/steam/library_machine_fixture.hpp"

namespace zf::steam {
namespace {

using ::testing::ElementsAre;

TEST_F(LibraryScanTest, RepeatedPlayTimeRecordGivesOneGameWithTheLaterValues) {
  playtimes(playtime(30, 5, 0) + playtime(30, 9, 0));
  const auto games = scan_library(root()).games;
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].playtime_minutes, 9u);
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

TEST(AccountIdOf, IndividualAccountsOnly) {
  EXPECT_EQ(account_id_of("76561197960265728"), 0u);
  EXPECT_EQ(account_id_of("76561198201541659"), 76561198201541659ull - kBase);
  EXPECT_EQ(account_id_of(std::to_string(kBase + 0xFFFFFFFFull)), 0xFFFFFFFFu);
  for (const char* text : {"", "12345", "76561197960265727", "+76561197960265729", " 76561197960265729",
                           "76561202255233024", "7656119796026572x"}) {
    EXPECT_EQ(account_id_of(text), std::nullopt) << text;
  }
}

TEST(ReadLoginUsers, NamesAndMarksOfTheRealFile) {
  zf::testing::TempDir dir;
  zf::testing::write_file(dir / "config" / "loginusers.vdf", read_library_testdata("loginusers_four_accounts.vdf"));
  const auto users = read_login_users(dir.path());
  ASSERT_EQ(users.size(), 4u);
  EXPECT_EQ(users[0].persona_name, "Im an iland boi");
  EXPECT_TRUE(users[0].most_recent);
  EXPECT_EQ(users[1].persona_name, "X' 'X");
  EXPECT_FALSE(users[1].most_recent);
  EXPECT_EQ(std::count_if(users.begin(), users.end(), [](const LoginUser& user) { return user.most_recent; }), 1);
  for (const auto& user : users) EXPECT_EQ(user.account_id(), user.steam_id - kBase);
}

TEST(PickLoginAccountFile, RealClientFiles) {
  zf::testing::TempDir dir;
  zf::testing::write_file(dir / "config" / "loginusers.vdf", read_library_testdata("loginusers_four_accounts.vdf"));
  EXPECT_EQ(pick_login_account(dir.path()), 76561198201541659ull - kBase);
  zf::testing::write_file(dir / "config" / "loginusers.vdf", read_library_testdata("loginusers_timestamp_capitalised.vdf"));
  EXPECT_EQ(pick_login_account(dir.path()), 1514243495u);
}

}  // namespace
}  // namespace zf::steam
