#pragma once
// Host extraction from absolute URLs under the WHATWG URL rules: scheme,
// user information, port, IPv6 brackets, percent-decoding, IDNA (UTS #46
// through ICU) and the IPv4 number forms. Pure; safe from any thread.
#include <optional>
#include <string>
#include <string_view>

namespace zf::net {

// The host of `url` when it parses as an absolute URL and has a non-empty
// host, with ASCII letters lower-cased; IPv6 hosts keep their brackets
// ("[::1]") and IPv4 hosts are in dotted-decimal form. None otherwise.
std::optional<std::string> host_of_url(std::string_view url);

// An absolute URL of one of the schemes http, https, ws, wss and ftp, parsed
// as a browser parses it: a backslash separates like a slash, any number of
// slashes may follow the scheme, user information ends at the last "@",
// the host goes through IDNA, the scheme's default port is dropped, "." and
// ".." path segments are resolved and everything outside the allowed
// characters of its part is percent-encoded.
struct SpecialUrl {
  std::string scheme;    // lower case
  std::string username;  // percent-encoded; may be empty
  std::string password;  // percent-encoded; may be empty
  std::string host;      // as host_of_url gives it, never empty
  std::string port;      // decimal, empty for none or the default port
  std::string path;      // begins with "/"
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"

  // The URL serialised: scheme "://" [user [":" password] "@"] host
  // [":" port] path ["?" query] ["#" fragment].
  std::string href() const;
};

// None when `url` does not parse or its scheme is not one of the five.
std::optional<SpecialUrl> parse_special_url(std::string_view url);

}  // namespace zf::net
