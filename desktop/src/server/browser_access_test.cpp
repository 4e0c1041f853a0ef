#include "desktop/src/server/browser_access.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "core/util/env.hpp"
#include "core/util/json.hpp"

namespace zf {
namespace {

// True for an empty text as well, so callers check the length separately.
bool is_lower_hex(const std::string& text) {
  return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(BrowserAccess, RandomSecretsAreHexAndNeverRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string secret = random_secret(32);
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_TRUE(is_lower_hex(secret)) << secret;
    // insert reports false in .second when the value is already in the set, which is how a repeat
    // among the 64 draws shows up.
    EXPECT_TRUE(seen.insert(secret).second) << "repeated " << secret;
  }
}

TEST(BrowserAccess, TokenIsFreshPerStartUnlessSetOrDevelopment) {
  // Cleared first because the process may have inherited a value, which would take precedence over
  // the random and development tokens.
  zf::set_env_var("ZF_CORE_TOKEN", std::nullopt);
  const AccessToken first = choose_access_token(false);
  const AccessToken second = choose_access_token(false);
  EXPECT_EQ(first.source, AccessTokenSource::Random);
  EXPECT_EQ(first.value.size(), 64u);
  EXPECT_NE(first.value, second.value);
  EXPECT_NE(first.value, "zf-dev-token");

  const AccessToken development = choose_access_token(true);
  EXPECT_EQ(development.source, AccessTokenSource::Development);
  EXPECT_EQ(development.value, "zf-dev-token");

  zf::set_env_var("ZF_CORE_TOKEN", "   ");
  EXPECT_EQ(choose_access_token(false).source, AccessTokenSource::Random) << "a blank variable counts as unset";
  zf::set_env_var("ZF_CORE_TOKEN", "another-token");
  // The variable has to win with and without the development flag.
  for (bool dev : {false, true}) {
    const AccessToken chosen = choose_access_token(dev);
    EXPECT_EQ(chosen.source, AccessTokenSource::Environment);
    EXPECT_EQ(chosen.value, "another-token");
  }
  zf::set_env_var("ZF_CORE_TOKEN", std::nullopt);
}

TEST(BrowserAccess, AcceptsOnlyTheBearerToken) {
  BrowserAccess access("secret-token");
  EXPECT_TRUE(access.accepts("Bearer secret-token"));
  // Covers a missing token, one character too few, one too many, a lower-case scheme and no
  // scheme; the scheme is matched exactly.
  for (const char* header : {"", "Bearer ", "Bearer secret-toke", "Bearer secret-tokenx", "bearer secret-token",
                             "secret-token", "Bearer zf-dev-token"}) {
    EXPECT_FALSE(access.accepts(header)) << header;
  }
}

TEST(BrowserAccess, EachCodeWorksOnce) {
  BrowserAccess access("secret-token");
  const std::string first = access.issue_code();
  const std::string second = access.issue_code();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_TRUE(is_lower_hex(first));
  EXPECT_NE(first, second);

  // The later code is redeemed first, which shows that the order of issue does not matter and that
  // spending one leaves the other open.
  EXPECT_EQ(access.redeem(second), "secret-token");
  EXPECT_EQ(access.redeem(second), std::nullopt) << "spent";
  EXPECT_EQ(access.redeem(first), "secret-token") << "codes are independent";
  EXPECT_EQ(access.redeem(first), std::nullopt);
  for (const std::string& guess : {std::string(), std::string(32, '0'), first.substr(0, 31), first + "0"}) {
    EXPECT_EQ(access.redeem(guess), std::nullopt) << guess;
  }
}

TEST(BrowserAccess, KeepsOnlyTheNewestOpenCodes) {
  BrowserAccess access("t");
  const std::string oldest = access.issue_code();
  std::string newest;
  // Together with the first code this issues 17, one more than the limit, so exactly the oldest is
  // dropped.
  for (std::size_t i = 0; i < BrowserAccess::kMaxOpenCodes; ++i) newest = access.issue_code();
  EXPECT_EQ(access.redeem(oldest), std::nullopt);
  EXPECT_EQ(access.redeem(newest), "t");
}

TEST(BrowserAccess, ALimitedCodeExpiresOthersStay) {
  auto now = std::chrono::steady_clock::time_point{};
  BrowserAccess access("t", [&now] { return now; });
  const std::string limited = access.issue_code();
  const std::string unlimited = access.issue_code();
  const std::string used_in_time = access.issue_code();
  for (const auto& code : {limited, used_in_time}) access.limit_code(code, std::chrono::seconds(60));
  now += std::chrono::seconds(59);
  EXPECT_EQ(access.redeem(used_in_time), "t");
  now += std::chrono::seconds(1);
  EXPECT_EQ(access.redeem(limited), std::nullopt) << "expired";
  now += std::chrono::hours(24);
  EXPECT_EQ(access.redeem(unlimited), "t");
}

TEST(BrowserAccess, OpenUrlCarriesTheCodeInTheFragment) {
  EXPECT_EQ(browser_open_url(8787, "00ff"), "http://127.0.0.1:8787/#code=00ff");
}

TEST(BrowserAccess, SessionExchangeChecksTheRequestThenSpendsTheCode) {
  struct Case {
    const char* name;
    const char* content_type;
    const char* origin;
    std::string body;
    int status;
    const char* error;  // nullptr: success
  };
  BrowserAccess access("secret-token");
  const std::string code = access.issue_code();
  const std::string good = R"({"code":")" + code + R"("})";
  const Case cases[] = {
      {"form post", "text/plain", "", good, 415, "unsupported_media_type"},
      {"no type", "", "", good, 415, "unsupported_media_type"},
      {"foreign origin", "application/json", "https://evil.example", good, 403, "forbidden_origin"},
      {"other port", "application/json", "http://127.0.0.1:1", good, 403, "forbidden_origin"},
      {"null origin", "application/json", "null", good, 403, "forbidden_origin"},
      {"no origin", "application/json", "", good, 403, "forbidden_origin"},
      {"not json", "application/json", "http://127.0.0.1:8787", "code=x", 400, "invalid_args"},
      {"number code", "application/json", "http://127.0.0.1:8787", R"({"code":1})", 400, "invalid_args"},
      {"wrong code", "application/json", "http://127.0.0.1:8787", R"({"code":"abc"})", 403, "invalid_code"},
      {"good", "application/json; charset=utf-8", "http://localhost:8787", good, 200, nullptr},
      {"spent", "application/json", "http://127.0.0.1:8787", good, 403, "invalid_code"},
  };
  for (const auto& row : cases) {
    const SessionAnswer answer = exchange_session_code(access, {row.content_type, row.origin, row.body}, 8787);
    EXPECT_EQ(answer.status, row.status) << row.name;
    const Json body = Json::parse(answer.body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << row.name;
    if (row.error) {
      EXPECT_EQ(body.value("error", ""), row.error) << row.name;
      EXPECT_TRUE(body["detail"].is_string()) << row.name;
    } else {
      EXPECT_EQ(answer.body, R"({"token":"secret-token"})") << row.name;
    }
  }
}

}  // namespace
}  // namespace zf
