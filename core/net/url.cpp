#include "core/net/url.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "core/net/url_host.hpp"
#include "core/util/utf8.hpp"

namespace zf::net {
namespace {

using url_detail::is_ascii_alpha;
using url_detail::is_ascii_digit;
using url_detail::parse_opaque_host;
using url_detail::parse_special_host;

// Compares exactly, so the scheme must already be in lower case, as scheme_of returns it.
bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

// An empty port is valid, and callers treat it as absent. Checking the range after each digit
// keeps value from overflowing, however long the text is.
bool valid_port(std::string_view port) {
  std::uint32_t value = 0;
  for (char c : port) {
    if (!is_ascii_digit(c)) return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return false;
  }
  return true;
}

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

// Leading and trailing C0 controls and spaces are stripped; tabs and
// newlines anywhere are removed.
std::string preprocess(std::string_view url) {
  while (!url.empty() && static_cast<unsigned char>(url.front()) <= 0x20) url.remove_prefix(1);
  while (!url.empty() && static_cast<unsigned char>(url.back()) <= 0x20) url.remove_suffix(1);
  std::string text;
  text.reserve(url.size());
  for (char c : url) {
    if (c != '\t' && c != '\n' && c != '\r') text.push_back(c);
  }
  return text;
}

// The scheme of a preprocessed text, lower-cased, and the length up to and
// including its ":"; none when the text does not begin with a scheme.
std::optional<std::pair<std::string, std::size_t>> scheme_of(std::string_view text) {
  if (text.empty() || !is_ascii_alpha(text[0])) return std::nullopt;
  std::size_t colon = 1;
  while (colon < text.size() &&
         (is_ascii_alpha(text[colon]) || is_ascii_digit(text[colon]) || text[colon] == '+' || text[colon] == '-' ||
          text[colon] == '.')) {
    ++colon;
  }
  if (colon >= text.size() || text[colon] != ':') return std::nullopt;
  return std::make_pair(ascii_lower(text.substr(0, colon)), colon + 1);
}

// The percent-encode sets of the URL standard, each a superset of the one
// before it.
enum class EncodeSet { Fragment, Query, SpecialQuery, Path, Userinfo };

// "%" is in none of the sets, so escapes already in the text are kept and not encoded twice. "`"
// is encoded in a fragment but not in a query, and "#" the other way round.
bool must_encode(unsigned char c, EncodeSet set) {
  // Bytes from 0x80 up are encoded one at a time, so a two-byte UTF-8 character becomes two
  // escapes.
  if (c < 0x20 || c > 0x7E) return true;
  const auto in = [c](std::string_view chars) { return chars.find(static_cast<char>(c)) != std::string_view::npos; };
  switch (set) {
    case EncodeSet::Fragment: return in(" \"<>`");
    case EncodeSet::Query: return in(" \"#<>");
    case EncodeSet::SpecialQuery: return in(" \"#<>'");
    case EncodeSet::Path: return in(" \"#<>?`{}");
    case EncodeSet::Userinfo: return in(" \"#<>?`{}/:;=@[\\]^|");
  }
  return true;
}

void append_encoded(std::string& out, std::string_view text, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (must_encode(byte, set)) {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
}

std::string encoded(std::string_view text, EncodeSet set) {
  std::string out;
  append_encoded(out, text, set);
  return out;
}

// Where the host of an authority (without user information) ends: at its
// first ":" outside IPv6 brackets, else at its end.
std::size_t host_end_of(std::string_view authority) {
  // For "[::1]:8080" the result is 5. With an unclosed "[" the host runs to the end and the IPv6
  // check then refuses it.
  bool inside_brackets = false;
  std::size_t end = 0;
  for (; end < authority.size(); ++end) {
    const char c = authority[end];
    if (c == '[') inside_brackets = true;
    if (c == ']') inside_brackets = false;
    if (c == ':' && !inside_brackets) break;
  }
  return end;
}

bool is_single_dot(std::string_view segment) { return segment == "." || ascii_lower(segment) == "%2e"; }

bool is_double_dot(std::string_view segment) {
  const std::string lower = ascii_lower(segment);
  return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

std::string_view default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  if (scheme == "ftp") return "21";
  return {};
}

// The path of a special URL from the text after its authority, up to its
// "?" or "#": segments split at "/" and "\", "." and ".." resolved.
std::string special_path(std::string_view text) {
  std::vector<std::string> segments;
  if (!text.empty()) text.remove_prefix(1);  // the slash that ends the authority
  while (true) {
    std::size_t end = 0;
    while (end < text.size() && text[end] != '/' && text[end] != '\\') ++end;
    const std::string_view segment = text.substr(0, end);
    const bool last = end == text.size();
    // ".." removes the segment before it and does nothing at the root. When a dot segment comes
    // last, an empty segment is added so that the path keeps its final slash: "/a/b/.." gives
    // "/a/", while "/a/b/../c" gives "/a/c".
    if (is_double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (is_single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      // Empty segments are kept, so "/a//b" stays the same. An empty text makes one empty segment
      // and thus "/".
      segments.push_back(encoded(segment, EncodeSet::Path));
    }
    if (last) break;
    text.remove_prefix(end + 1);
  }
  std::string path;
  for (const auto& segment : segments) path += "/" + segment;
  return path.empty() ? "/" : path;
}

}  // namespace

// Joins the parts without encoding them again. An empty password loses its ":", but a query or
// fragment that is present and empty keeps its "?" or "#".
std::string SpecialUrl::href() const {
  std::string out = scheme + "://";
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ":" + password;
    out += "@";
  }
  out += host;
  if (!port.empty()) out += ":" + port;
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::optional<SpecialUrl> parse_special_url(std::string_view url) {
  const std::string text = preprocess(url);
  const auto scheme = scheme_of(text);
  if (!scheme || !is_special_scheme(scheme->first) || scheme->first == "file") return std::nullopt;
  SpecialUrl parsed;
  parsed.scheme = scheme->first;
  std::string_view rest = std::string_view(text).substr(scheme->second);
  const auto is_slash = [](char c) { return c == '/' || c == '\\'; };
  // Any number of slashes (or backslashes) may precede the authority.
  while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);

  std::size_t end = 0;
  while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
  std::string_view authority = rest.substr(0, end);
  rest.remove_prefix(end);
  // The last "@" ends the credentials, and earlier ones are encoded: "a@b@host" has the username
  // "a%40b".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view credentials = authority.substr(0, at);
    // Only the first ":" separates, so "u:p:q" has the password "p%3Aq". Without a colon the whole
    // text is the username.
    const auto colon = credentials.find(':');
    parsed.username = encoded(credentials.substr(0, colon), EncodeSet::Userinfo);
    if (colon != std::string_view::npos) parsed.password = encoded(credentials.substr(colon + 1), EncodeSet::Userinfo);
    authority.remove_prefix(at + 1);
  }

  const std::size_t host_end = host_end_of(authority);
  const std::string_view host_text = authority.substr(0, host_end);
  if (host_end < authority.size()) {
    const std::string_view port = authority.substr(host_end + 1);
    if (!valid_port(port)) return std::nullopt;
    if (!port.empty()) {
      // Leading zeros go: "0443" is port 443.
      std::uint32_t value = 0;
      for (char c : port) value = value * 10 + static_cast<std::uint32_t>(c - '0');
      parsed.port = std::to_string(value);
      if (parsed.port == default_port(parsed.scheme)) parsed.port.clear();
    }
  }
  if (host_text.empty()) return std::nullopt;
  auto host = parse_special_host(host_text);
  if (!host || host->empty()) return std::nullopt;
  parsed.host = std::move(*host);

  std::size_t path_end = 0;
  while (path_end < rest.size() && rest[path_end] != '?' && rest[path_end] != '#') ++path_end;
  parsed.path = special_path(rest.substr(0, path_end));
  rest.remove_prefix(path_end);
  if (!rest.empty() && rest.front() == '?') {
    // The fragment starts at the first "#", so a "?" after it is part of the fragment and not a
    // query.
    std::size_t query_end = rest.find('#');
    if (query_end == std::string_view::npos) query_end = rest.size();
    parsed.query = encoded(rest.substr(1, query_end - 1), EncodeSet::SpecialQuery);
    rest.remove_prefix(query_end);
  }
  if (!rest.empty() && rest.front() == '#') parsed.fragment = encoded(rest.substr(1), EncodeSet::Fragment);
  return parsed;
}

std::optional<std::string> host_of_url(std::string_view url) {
  const std::string text = preprocess(url);
  const auto scheme_and_length = scheme_of(text);
  if (!scheme_and_length) return std::nullopt;
  const std::string& scheme = scheme_and_length->first;
  const bool special = is_special_scheme(scheme);
  if (special && scheme != "file") {
    // Cleaning the text a second time in there changes nothing, as its ends are already stripped
    // and its tabs and newlines removed.
    auto parsed = parse_special_url(text);
    if (!parsed) return std::nullopt;
    return std::move(parsed->host);
  }
  std::string_view rest = std::string_view(text).substr(scheme_and_length->second);
  const auto is_slash = [&](char c) { return c == '/' || (special && c == '\\'); };

  if (scheme == "file") {
    if (rest.size() < 2 || !is_slash(rest[0]) || !is_slash(rest[1])) return std::nullopt;
    rest.remove_prefix(2);
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
    std::string_view buffer = rest.substr(0, end);
    if (buffer.empty() || is_windows_drive_letter(buffer)) return std::nullopt;
    auto host = parse_special_host(buffer);
    if (!host || *host == "localhost") return std::nullopt;
    return host;
  }

  // Without "//" there is no authority, so "mailto:a@b" has no host. A backslash does not count as
  // a slash for these schemes.
  if (rest.size() < 2 || rest[0] != '/' || rest[1] != '/') return std::nullopt;
  rest.remove_prefix(2);

  std::size_t end = 0;
  while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
  std::string_view authority = rest.substr(0, end);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
    if (authority.empty()) return std::nullopt;
  }

  const std::size_t host_end = host_end_of(authority);
  std::string_view host_text = authority.substr(0, host_end);
  if (host_end < authority.size() && !valid_port(authority.substr(host_end + 1))) return std::nullopt;

  if (host_text.empty()) return std::nullopt;
  auto host = parse_opaque_host(host_text);
  if (!host || host->empty()) return std::nullopt;
  return host;
}

}  // namespace zf::net
