#include "core/net/url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zf::net {
namespace {

struct HostCase {
  const char* url;
  std::optional<std::string> host;
};

class HostOfUrl : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostOfUrl, ExtractsHost) {
  EXPECT_EQ(host_of_url(GetParam().url), GetParam().host) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostOfUrl,
    ::testing::Values(
        HostCase{"https://store.steampowered.com/api/appdetails?appids=1", "store.steampowered.com"},
        HostCase{"HTTPS://Store.SteamPowered.COM/", "store.steampowered.com"},
        HostCase{"https://user:pass@store.steampowered.com:8443/x", "store.steampowered.com"},
        HostCase{"https://a@b@store.steampowered.com/", "store.steampowered.com"},
        HostCase{"https://evil.example@store.steampowered.com", "store.steampowered.com"},
        HostCase{"https://store.steampowered.com@evil.example/", "evil.example"},
        HostCase{"https://store.steampowered.com.evil.example/", "store.steampowered.com.evil.example"},
        HostCase{"https://store.steampowered.com./", "store.steampowered.com."},
        HostCase{"  https://www.gog.com/u/x  ", "www.gog.com"},
        HostCase{"https://www.g\tog.com/", "www.gog.com"},
        HostCase{"https:\\\\www.gog.com\\u", "www.gog.com"},
        HostCase{"https:www.gog.com", "www.gog.com"},
        HostCase{"https://www.gog.com?x#y", "www.gog.com"},
        HostCase{"https://www.gog.com#frag@evil.example", "www.gog.com"},
        HostCase{"https://www%2Egog.com/", "www.gog.com"},
        HostCase{"https://WWW.GOG.COM:443", "www.gog.com"},
        HostCase{"https://[::1]:8080/", "[::1]"},
        HostCase{"https://[2001:DB8:0:0:1:0:0:1]/", "[2001:db8::1:0:0:1]"},
        HostCase{"https://[::ffff:127.0.0.1]/", "[::ffff:7f00:1]"},
        HostCase{"https://127.0.0.1/", "127.0.0.1"},
        HostCase{"https://0x7f.1/", "127.0.0.1"},
        HostCase{"https://2130706433/", "127.0.0.1"},
        HostCase{"https://0177.0.0.1/", "127.0.0.1"},
        // Full-width letters and dots fold to ASCII under UTS #46.
        HostCase{"https://ｗｗｗ．ｇｏｇ．ｃｏｍ/", "www.gog.com"},
        HostCase{"https://bücher.example/", "xn--bcher-kva.example"},
        HostCase{"https://例子.测试/", "xn--fsqu00a.xn--0zwm56d"},
        HostCase{"https://Straße.de/", "xn--strae-oqa.de"},
        HostCase{"foo://Some.Host:1/p", "some.host"},
        HostCase{"file://server/share", "server"}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return "Case" + std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    NoHost, HostOfUrl,
    ::testing::Values(HostCase{"", std::nullopt}, HostCase{"store.steampowered.com/api", std::nullopt},
                      HostCase{"/api/appdetails", std::nullopt}, HostCase{"https://", std::nullopt},
                      HostCase{"https:///", std::nullopt}, HostCase{"https://user@/", std::nullopt},
                      HostCase{"https://host:port/", std::nullopt}, HostCase{"https://host:65536/", std::nullopt},
                      HostCase{"https://a b.com/", std::nullopt}, HostCase{"https://a<b.com/", std::nullopt},
                      HostCase{"https://a%00b.com/", std::nullopt}, HostCase{"https://%zz.com/", std::nullopt},
                      HostCase{"https://[::1/", std::nullopt}, HostCase{"https://[1:2:3]/", std::nullopt},
                      HostCase{"https://1.2.3.256/", std::nullopt}, HostCase{"https://1.2.3.4.5/", std::nullopt},
                      HostCase{"https://xn--a.com/", std::nullopt}, HostCase{"mailto:someone@example.com", std::nullopt},
                      HostCase{"file:///etc/passwd", std::nullopt}, HostCase{"file://localhost/etc", std::nullopt},
                      HostCase{"1http://x.com", std::nullopt}, HostCase{"javascript:alert(1)", std::nullopt}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return "Case" + std::to_string(info.index); });

struct HrefCase {
  const char* url;
  std::optional<std::string> href;
};

class ParseSpecialUrl : public ::testing::TestWithParam<HrefCase> {};

TEST_P(ParseSpecialUrl, SerialisesAsABrowserDoes) {
  const auto parsed = parse_special_url(GetParam().url);
  EXPECT_EQ(parsed ? std::optional<std::string>(parsed->href()) : std::nullopt, GetParam().href) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSpecialUrl,
    ::testing::Values(
        HrefCase{"https://Store.SteamPowered.com", "https://store.steampowered.com/"},
        HrefCase{"  https://store.steampowered.com/a\tb\n  ", "https://store.steampowered.com/ab"},
        HrefCase{"https:\\\\store.steampowered.com\\app\\10", "https://store.steampowered.com/app/10"},
        HrefCase{"https://evil.example\\@store.steampowered.com/", "https://evil.example/@store.steampowered.com/"},
        HrefCase{"https://a@b:c@store.steampowered.com/", "https://a%40b:c@store.steampowered.com/"},
        HrefCase{"https://store.steampowered.com:443/", "https://store.steampowered.com/"},
        HrefCase{"https://store.steampowered.com:0443/", "https://store.steampowered.com/"},
        HrefCase{"http://store.steampowered.com:443/", "http://store.steampowered.com:443/"},
        HrefCase{"https://store.steampowered.com:/x", "https://store.steampowered.com/x"},
        HrefCase{"https://ＳＴＯＲＥ.steampowered.com/", "https://store.steampowered.com/"},
        HrefCase{"https://bücher.example/", "https://xn--bcher-kva.example/"},
        HrefCase{"https://0x7f.1/", "https://127.0.0.1/"},
        HrefCase{"https://h/a/./b/../c/%2e%2E/d/.", "https://h/a/d/"},
        HrefCase{"https://h/..", "https://h/"},
        HrefCase{"https://h/a b<>\"`{}?q= '\"<>#f `<>\"", "https://h/a%20b%3C%3E%22%60%7B%7D?q=%20%27%22%3C%3E#f%20%60%3C%3E%22"},
        HrefCase{"https://h/é?é#é", "https://h/%C3%A9?%C3%A9#%C3%A9"},
        HrefCase{"https:///x", "https://x/"},
        HrefCase{"https://", std::nullopt}, HrefCase{"https://h:99999/", std::nullopt},
        HrefCase{"https://user@/", std::nullopt}, HrefCase{"file://server/x", std::nullopt},
        HrefCase{"mailto:a@b", std::nullopt}),
    [](const ::testing::TestParamInfo<HrefCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace zf::net
