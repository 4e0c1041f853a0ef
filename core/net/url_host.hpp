#pragma once
// The host parsers of the URL standard, for url.cpp: a special scheme's host
// (percent-decoding, IDNA through ICU, the IPv4 number forms, IPv6 in
// brackets) and an opaque host (IPv6 or percent-encoded ASCII), and the
// ASCII character tests both files use. Pure; safe from any thread. Not for
// use outside core/net.
#include <optional>
#include <string>
#include <string_view>

namespace zf::net::url_detail {

inline bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_hex(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The host of a URL whose scheme is special, from the text between its user
// information and its port: serialised IPv6 in brackets, dotted-decimal IPv4,
// or the domain in ASCII lower case. None when it is not a valid host.
std::optional<std::string> parse_special_host(std::string_view input);

// The host of a URL whose scheme is not special, with the same input:
// serialised IPv6 in brackets, or the text with its bytes outside printable
// ASCII percent-encoded, ASCII lower-cased. None when it holds a forbidden
// host code point.
std::optional<std::string> parse_opaque_host(std::string_view input);

}  // namespace zf::net::url_detail
