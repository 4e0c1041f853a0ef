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

}  // namespace zf::net
