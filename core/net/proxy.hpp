#pragma once
// Proxy discovery for the shared client: the proxy environment variables
// first, then the Windows per-user Internet Settings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zf::net {

// kSocks5Hostname: SOCKS5 where the proxy resolves the host names
// ("socks5h://"), so no name lookup leaves this computer.
enum class ProxyKind { kHttp, kSocks4, kSocks4a, kSocks5, kSocks5Hostname };

struct ProxyAddress {
  ProxyKind kind = ProxyKind::kHttp;
  std::string host;
  // 8080 when the address gives none or one that is not a number.
  std::uint32_t port = 8080;
  // Both present or both absent.
  std::optional<std::string> user;
  std::optional<std::string> password;

  friend bool operator==(const ProxyAddress&, const ProxyAddress&) = default;
};

// "[scheme://][user:password@]host[:port][/...]" with the schemes http,
// socks4, socks4a, socks, socks5 and socks5h. None when the scheme is another one or
// the credentials lack a ":". Pure.
std::optional<ProxyAddress> parse_proxy_address(std::string_view text);

// The server text of a captured "reg query" output of the Internet Settings
// key: the ProxyServer value when ProxyEnable ends in "0x1" and the value is
// not blank. The bytes are decoded as UTF-8 with replacement. Pure.
std::optional<std::string> parse_reg_proxy_output(std::string_view output);

// One value of the Internet Settings key as the registry holds it.
struct RegistryValue {
  enum class Type { kMissing, kNumber, kText, kOther };
  Type type = Type::kMissing;
  std::uint32_t number = 0;  // a REG_DWORD
  std::string text;          // a REG_SZ, as UTF-8
};

// The server text from the ProxyEnable and ProxyServer values, read
// directly: the same result as parse_reg_proxy_output gives for what
// "reg query" prints of them (a number shows as "0x" and its hex digits, so
// only 1 enables; a text ProxyEnable must end in "0x1"; only a REG_SZ
// ProxyServer counts). Pure.
std::optional<std::string> proxy_server_from_values(const RegistryValue& enable, const RegistryValue& server);

// Turns a ProxyServer value (a plain "host:port" or a per-protocol list like
// "http=a:1;https=b:2") into a proxy: the "https=" entry first, then the
// "http=" entry. Pure.
std::optional<ProxyAddress> proxy_from_server_text(std::string_view server_text);

// The ProxyServer value of the Windows per-user Internet Settings when the
// proxy is enabled there (see proxy_server_from_values). One implementation
// per platform: on Windows the two values are read with RegGetValueW (no
// program is started); elsewhere there are none and this gives nothing.
std::optional<std::string> read_windows_proxy_server();

// The first usable proxy variable of HTTPS_PROXY, https_proxy, ALL_PROXY,
// all_proxy, HTTP_PROXY, http_proxy; otherwise the Windows settings; otherwise
// none (direct connections).
std::optional<ProxyAddress> discover_proxy();

}  // namespace zf::net
