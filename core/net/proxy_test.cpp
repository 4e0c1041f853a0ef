#include "core/net/proxy.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "core/nettest/scoped_env.hpp"
#include "core/util/file.hpp"

namespace zf::net {

// gtest finds this by argument-dependent lookup, so it must stand in the namespace of ProxyAddress
// and not in the unnamed one below. A failed comparison then shows the fields instead of raw
// bytes.
void PrintTo(const ProxyAddress& proxy, std::ostream* out) {
  *out << "{kind " << static_cast<int>(proxy.kind) << ", host \"" << proxy.host << "\", port " << proxy.port
       << ", user " << proxy.user.value_or("(none)") << ", password " << proxy.password.value_or("(none)") << "}";
}

namespace {

ProxyAddress address(ProxyKind kind, std::string host, std::uint32_t port, std::optional<std::string> user = {},
                     std::optional<std::string> password = {}) {
  return ProxyAddress{kind, std::move(host), port, std::move(user), std::move(password)};
}

struct ProxyCase {
  const char* text;
  std::optional<ProxyAddress> expected;
};

class ParseProxyAddress : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ParseProxyAddress, Parses) { EXPECT_EQ(parse_proxy_address(GetParam().text), GetParam().expected) << GetParam().text; }

// A missing or unusable port falls back to 8080: 4294967295 is the largest 32-bit value and is
// kept, 4294967296 no longer fits. Credentials end at the last "@" and split at the first ":", so
// "us@er:pw@" has the user "us@er" and "user:pa:ss@" the password "pa:ss". Schemes match in lower
// case only, and a user without ":" makes the address invalid. The generated names use the index
// because gtest does not accept the punctuation of an address in a test name.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ParseProxyAddress,
    ::testing::Values(
        ProxyCase{"http://127.0.0.1:7890", address(ProxyKind::kHttp, "127.0.0.1", 7890)},
        ProxyCase{"http://127.0.0.1:7890///", address(ProxyKind::kHttp, "127.0.0.1", 7890)},
        ProxyCase{"proxy.lan:3128", address(ProxyKind::kHttp, "proxy.lan", 3128)},
        ProxyCase{"proxy.lan", address(ProxyKind::kHttp, "proxy.lan", 8080)},
        ProxyCase{"http://proxy.lan:abc", address(ProxyKind::kHttp, "proxy.lan", 8080)},
        ProxyCase{"http://proxy.lan:", address(ProxyKind::kHttp, "proxy.lan", 8080)},
        ProxyCase{"http://proxy.lan:+81", address(ProxyKind::kHttp, "proxy.lan", 81)},
        ProxyCase{"http://proxy.lan:4294967295", address(ProxyKind::kHttp, "proxy.lan", 4294967295u)},
        ProxyCase{"http://proxy.lan:4294967296", address(ProxyKind::kHttp, "proxy.lan", 8080)},
        ProxyCase{"http://proxy.lan:81:82", address(ProxyKind::kHttp, "proxy.lan", 81)},
        ProxyCase{"socks://127.0.0.1:1080", address(ProxyKind::kSocks5, "127.0.0.1", 1080)},
        ProxyCase{"socks5h://proxy.lan:1080", address(ProxyKind::kSocks5Hostname, "proxy.lan", 1080)},
        ProxyCase{"socks5://127.0.0.1:1080", address(ProxyKind::kSocks5, "127.0.0.1", 1080)},
        ProxyCase{"socks4://127.0.0.1:1080", address(ProxyKind::kSocks4, "127.0.0.1", 1080)},
        ProxyCase{"socks4a://127.0.0.1:1080", address(ProxyKind::kSocks4a, "127.0.0.1", 1080)},
        ProxyCase{"http://user:pa:ss@proxy.lan:3128", address(ProxyKind::kHttp, "proxy.lan", 3128, "user", "pa:ss")},
        ProxyCase{"http://us@er:pw@proxy.lan:3128", address(ProxyKind::kHttp, "proxy.lan", 3128, "us@er", "pw")},
        ProxyCase{"socks5://:@proxy.lan", address(ProxyKind::kSocks5, "proxy.lan", 8080, "", "")},
        ProxyCase{"", address(ProxyKind::kHttp, "", 8080)},
        ProxyCase{"https://127.0.0.1:7890", std::nullopt}, ProxyCase{"HTTP://127.0.0.1:7890", std::nullopt},
        ProxyCase{"socks6://127.0.0.1:1080", std::nullopt}, ProxyCase{"http://user@proxy.lan:3128", std::nullopt}),
    [](const ::testing::TestParamInfo<ProxyCase>& info) { return "Case" + std::to_string(info.index); });

struct RegCase {
  const char* file;
  std::optional<std::string> server;
  std::optional<ProxyAddress> proxy;
};

class RegOutput : public ::testing::TestWithParam<RegCase> {};

TEST_P(RegOutput, GivesServerAndProxy) {
  const auto text = read_file(std::string(ZF_TESTDATA_DIR) + "/reg/" + GetParam().file);
  // Stops here when the capture cannot be read, since the next step dereferences it.
  ASSERT_TRUE(text);
  const auto server = parse_reg_proxy_output(*text);
  EXPECT_EQ(server, GetParam().server);
  EXPECT_EQ(server ? proxy_from_server_text(*server) : std::nullopt, GetParam().proxy);
}

// The server can be present while the proxy is not: a list with only ftp and socks entries is
// still reported as server text but yields no proxy. A disabled, missing or blank server gives
// neither.
INSTANTIATE_TEST_SUITE_P(
    Captures, RegOutput,
    ::testing::Values(
        RegCase{"enabled_plain_host_port.txt", "127.0.0.1:7890", address(ProxyKind::kHttp, "127.0.0.1", 7890)},
        RegCase{"enabled_http_then_https.txt", "http=127.0.0.1:7890;https=127.0.0.1:7891;ftp=127.0.0.1:7892",
                address(ProxyKind::kHttp, "127.0.0.1", 7891)},
        RegCase{"enabled_only_http_entry.txt", "ftp=10.0.0.1:21;http=proxy.lan:3128",
                address(ProxyKind::kHttp, "proxy.lan", 3128)},
        RegCase{"enabled_no_web_entry.txt", "ftp=10.0.0.1:21;socks=10.0.0.1:1080", std::nullopt},
        RegCase{"disabled_with_server.txt", std::nullopt, std::nullopt},
        RegCase{"enabled_without_server.txt", std::nullopt, std::nullopt},
        RegCase{"enabled_blank_server.txt", std::nullopt, std::nullopt}));

TEST(RegOutputLines, LaterLinesOverrideAndOddLinesAreIgnored) {
  EXPECT_EQ(parse_reg_proxy_output("ProxyEnable REG_DWORD 0x1\nProxyEnable REG_DWORD 0x0\nProxyServer REG_SZ a:1\n"),
            std::nullopt);
  // The last enabled state and the last well-formed server line count. Trailing blanks and "\r"
  // are dropped, and "ProxyServer a:3" is passed over because it lacks the type word, so "b:2"
  // stays.
  EXPECT_EQ(parse_reg_proxy_output("ProxyEnable REG_DWORD 0x0\nProxyEnable REG_DWORD 0x1  \r\n"
                                   "ProxyServer REG_SZ a:1\nProxyServer REG_SZ  b:2 \nProxyServer a:3\n"),
            "b:2");
  // Only the first word names the value; "0x10" does not end in "0x1".
  EXPECT_EQ(parse_reg_proxy_output("ProxyEnableX REG_DWORD 0x1\nProxyServer REG_SZ a:1"), std::nullopt);
  EXPECT_EQ(parse_reg_proxy_output("ProxyEnable REG_DWORD 0x10\nProxyServer REG_SZ a:1"), std::nullopt);
  // Bytes that are not UTF-8 do not stop the parser. The first line is ignored, as its first word
  // is not the value name, and the 0xFF in the server turns into U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(parse_reg_proxy_output("\xff\xfe ProxyEnable 0x1\nProxyEnable REG_DWORD 0x1\nProxyServer REG_SZ \xff:1"),
            "\xEF\xBF\xBD:1");
  EXPECT_EQ(parse_reg_proxy_output(""), std::nullopt);
}

TEST(RegistryValues, FollowTheRulesOfTheRegOutput) {
  using Type = RegistryValue::Type;
  const RegistryValue server{Type::kText, 0, " http=a:1;https=b:2 "};
  struct Case {
    const char* name;
    RegistryValue enable;
    RegistryValue server;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"enabled", {Type::kNumber, 1, ""}, server, "http=a:1;https=b:2"},
      {"disabled", {Type::kNumber, 0, ""}, server, std::nullopt},
      {"0x11 is not 0x1", {Type::kNumber, 0x11, ""}, server, std::nullopt},
      {"0x10", {Type::kNumber, 0x10, ""}, server, std::nullopt},
      {"no ProxyEnable", {}, server, std::nullopt},
      {"text ending in 0x1", {Type::kText, 0, "0x1"}, server, "http=a:1;https=b:2"},
      {"text 1", {Type::kText, 0, "1"}, server, std::nullopt},
      {"binary ProxyEnable", {Type::kOther, 0, ""}, server, std::nullopt},
      {"no ProxyServer", {Type::kNumber, 1, ""}, {}, std::nullopt},
      {"blank ProxyServer", {Type::kNumber, 1, ""}, {Type::kText, 0, "  "}, std::nullopt},
      {"ProxyServer not text", {Type::kNumber, 1, ""}, {Type::kOther, 0, ""}, std::nullopt},
      {"two lines", {Type::kNumber, 1, ""}, {Type::kText, 0, "a:1\nProxyServer REG_SZ b:2"}, "a:1"},
  };
  for (const auto& row : cases) EXPECT_EQ(proxy_server_from_values(row.enable, row.server), row.expected) << row.name;
}

struct ServerTextCase {
  const char* text;
  std::optional<ProxyAddress> proxy;
};

class ProxyFromServerText : public ::testing::TestWithParam<ServerTextCase> {};

TEST_P(ProxyFromServerText, PicksHttpsThenHttp) {
  EXPECT_EQ(proxy_from_server_text(GetParam().text), GetParam().proxy) << GetParam().text;
}

// An empty https entry falls through to http, and blanks around the taken value go, so
// "https=;http= a:1 " gives host "a" and port 1. Prefixes match in lower case only.
INSTANTIATE_TEST_SUITE_P(
    Lists, ProxyFromServerText,
    ::testing::Values(ServerTextCase{"  ", std::nullopt}, ServerTextCase{"proxy.lan", address(ProxyKind::kHttp, "proxy.lan", 8080)},
                      ServerTextCase{"https=;http= a:1 ", address(ProxyKind::kHttp, "a", 1)},
                      ServerTextCase{" http=a:1;https=b:2", address(ProxyKind::kHttp, "b", 2)},
                      // Pieces are not trimmed: " https=" does not start with the prefix.
                      ServerTextCase{"http=a:1; https=b:2", address(ProxyKind::kHttp, "a", 1)},
                      ServerTextCase{"HTTPS=b:2", std::nullopt},
                      ServerTextCase{"socks=s:1080", std::nullopt},
                      // The taken text gets "http://" in front, so a scheme in it
                      // becomes the host and the rest an unusable port.
                      ServerTextCase{"https=socks5://s:1", address(ProxyKind::kHttp, "socks5", 8080)}));

class DiscoverProxy : public ::testing::Test {
 protected:
  // Built before the test body and destroyed after it, so the ScopedEnv objects of a test are gone
  // before this one is.
  nettest::ScopedNoProxyEnv clean_;
};

TEST_F(DiscoverProxy, NoVariablesAndNoRegGiveDirectConnections) { EXPECT_EQ(discover_proxy(), std::nullopt); }

TEST_F(DiscoverProxy, BlankVariableIsSkipped) {
  nettest::ScopedEnv https("HTTPS_PROXY", "   ");
  nettest::ScopedEnv all("ALL_PROXY", "socks5://127.0.0.1:1080");
  EXPECT_EQ(discover_proxy(), address(ProxyKind::kSocks5, "127.0.0.1", 1080));
}

TEST_F(DiscoverProxy, HttpsSchemeIsInvalidAndTheNextVariableIsTried) {
  nettest::ScopedEnv https("HTTPS_PROXY", "https://127.0.0.1:7890");
  // Blanks around the address are dropped. HTTP_PROXY is not reached, because this variable ranks
  // before it.
  nettest::ScopedEnv lower("https_proxy", " http://127.0.0.1:7891 ");
  nettest::ScopedEnv http("HTTP_PROXY", "http://127.0.0.1:7892");
  EXPECT_EQ(discover_proxy(), address(ProxyKind::kHttp, "127.0.0.1", 7891));
}

// Each step adds a variable that ranks above those already set, so the port goes from 1 to 2 to 3:
// all_proxy is read before HTTP_PROXY, and that before http_proxy.
TEST_F(DiscoverProxy, VariablesAreReadInOrder) {
  nettest::ScopedEnv http("http_proxy", "http://127.0.0.1:1");
  EXPECT_EQ(discover_proxy(), address(ProxyKind::kHttp, "127.0.0.1", 1));
  nettest::ScopedEnv upper("HTTP_PROXY", "127.0.0.1:2");
  EXPECT_EQ(discover_proxy(), address(ProxyKind::kHttp, "127.0.0.1", 2));
  nettest::ScopedEnv all("all_proxy", "socks4://127.0.0.1:3");
  EXPECT_EQ(discover_proxy(), address(ProxyKind::kSocks4, "127.0.0.1", 3));
}

// The unusable value must not end the search, so HTTP_PROXY still supplies port 4.
TEST_F(DiscoverProxy, NonUnicodeVariableIsSkipped) {
  nettest::ScopedEnv https("HTTPS_PROXY", std::nullopt);
  nettest::set_non_unicode_env("HTTPS_PROXY", "http://");
  nettest::ScopedEnv http("HTTP_PROXY", "http://127.0.0.1:4");
  EXPECT_EQ(discover_proxy(), address(ProxyKind::kHttp, "127.0.0.1", 4));
}

TEST(ReadWindowsProxyServer, MissingProgramGivesNothing) {
  // There is no "reg" on this platform's search path.
  nettest::ScopedEnv path("PATH", "");
  // A program that cannot be started counts as no proxy, not as an error.
  EXPECT_EQ(read_windows_proxy_server(), std::nullopt);
}

}  // namespace
}  // namespace zf::net
