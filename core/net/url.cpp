/*
 * Splits URL text into normalised parts along the lines of the URL standard, or extracts just the
 * host. Both entry points clean the text with preprocess and take the scheme off with scheme_of;
 * the rest is cut from front to back through string views into that cleaned copy, which must
 * outlive them. Special schemes other than "file" go through parse_special_url, also when only the
 * host is wanted. Their hosts are decoded, mapped to ASCII and tried as IPv4, while hosts of
 * unknown schemes are only checked and escaped. Bad input gives std::nullopt.
 */
#include "core/net/url.hpp"

#include <unicode/uidna.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/util/utf8.hpp"

namespace zf::net {
namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Call only with a character that passed is_ascii_hex: whatever is not a digit or "a" to "f" is
// taken for "A" to "F".
int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Compares exactly, so the scheme must already be in lower case, as scheme_of returns it.
bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

// "%" is not in this list, so an opaque host may keep its percent escapes.
bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00: case 0x09: case 0x0A: case 0x0D: case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// Applied after percent-decoding, so a "%" still present is a broken or doubled escape: "%2541"
// decodes to "%41" and the host is refused.
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text. A malformed escape such as "%4" or "%zz" is copied as
    // it is.
    if (text[i] == '%' && i + 2 < text.size() && is_ascii_hex(text[i + 1]) && is_ascii_hex(text[i + 2])) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// One IPv4 part: decimal, octal with a leading 0, or hexadecimal with 0x.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  // Examples: "0x1F" is 31, "010" is 8, and "08" is no number because 8 is not an octal digit. An
  // empty part is no number either.
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  // Only a bare "0x" gets here with nothing left, and it counts as zero.
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    int digit = -1;
    if (radix == 16 && is_ascii_hex(c)) digit = hex_value(c);
    if (radix == 10 && is_ascii_digit(c)) digit = c - '0';
    if (radix == 8 && c >= '0' && c <= '7') digit = c - '0';
    if (digit < 0) return std::nullopt;
    value = value * radix + digit;
    // Anything this large is out of range for every part; stop before overflow.
    if (value > 0xFFFFFFFFull * 256) value = 0xFFFFFFFFull * 256;
  }
  return value;
}

// Decides whether a host must be an IPv4 address, looking only at its last part. One trailing dot
// is ignored, so "1.2.3.4." counts too.
bool ends_in_a_number(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    auto dot = host.find('.', start);
    parts.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_ascii_digit(c);
    if (all_digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    auto dot = host.find('.', start);
    parts.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // With n parts the last may use 5 - n bytes: four parts give a limit of 256, one part gives
  // 2^32. The count is 1 to 4 here, so the shift stays between 8 and 32.
  const std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out.push_back('.');
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

// The IPv6 parser of the URL standard, then its serialiser (lower-case hex,
// the first longest run of two or more zero pieces compressed to "::").
std::optional<std::string> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  int piece_index = 0;
  // Index of the first piece after "::", or -1 while none was seen.
  int compress = -1;
  std::size_t pointer = 0;
  // Reading past the end yields a zero byte, so looking ahead needs no bounds check of its own.
  const auto at = [&](std::size_t i) -> char { return i < input.size() ? input[i] : '\0'; };
  const auto at_end = [&] { return pointer >= input.size(); };
  // A leading ":" is valid only as part of "::". The gap takes up one piece itself, so "::1"
  // continues at index 1.
  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return std::nullopt;
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (!at_end()) {
    // Input is left although all eight pieces are filled. This also keeps the writes to address in
    // range.
    if (piece_index == 8) return std::nullopt;
    // The ":" after a piece is consumed further down, so one found here is the second of a "::".
    // Only one such gap may occur.
    if (at(pointer) == ':') {
      if (compress != -1) return std::nullopt;
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && !at_end() && is_ascii_hex(at(pointer))) {
      value = value * 16 + hex_value(at(pointer));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.' && !at_end()) {
      if (length == 0) return std::nullopt;
      // The digits just read as hex belong to an embedded IPv4 address, so the pointer goes back
      // to read them as decimal. That address fills two pieces, hence the limit of 6 on the index.
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (!at_end()) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (at_end() || !is_ascii_digit(at(pointer))) return std::nullopt;
        while (!at_end() && is_ascii_digit(at(pointer))) {
          int number = at(pointer) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      // Both pieces are already stored, so the assignment at the end of the loop must be skipped.
      break;
    } else if (at(pointer) == ':' && !at_end()) {
      ++pointer;
      // A single ":" at the end, as in "1:", is refused. In "1::" the second colon is still to
      // come and is handled by the next round.
      if (at_end()) return std::nullopt;
    } else if (!at_end()) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // Moves the pieces after the gap to the end, last one first, and swaps zeros into their place.
  // For "1::2" the gap index is 2 and one piece follows, so address[2] and address[7] change
  // places. Without a gap all eight pieces must be present.
  if (compress != -1) {
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }

  // Starting at length 1 with a strict comparison leaves a lone zero piece uncompressed, and the
  // first of two equally long runs wins.
  int best_start = -1, best_length = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore_zero = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (i == best_start) {
      // After an earlier piece one ":" is already written, so a second completes the "::". At the
      // start both are needed.
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    std::string piece;
    unsigned value = address[i];
    // Runs at least once, so a zero piece is written as "0". Digits come out lowest first and are
    // put in front.
    do {
      piece.insert(piece.begin(), kHex[value % 16]);
      value /= 16;
    } while (value != 0);
    out += piece;
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

// UTS #46 ToASCII with the URL standard's parameters: non-transitional,
// CheckBidi and CheckJoiners on, STD3 rules, CheckHyphens and DNS length
// checks off.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  UErrorCode status = U_ZERO_ERROR;
  // Opened once, on first use, and shared by later calls. If opening fails, the null result stays
  // and no domain is accepted from then on.
  static UIDNA* const idna = [] {
    UErrorCode open_status = U_ZERO_ERROR;
    UIDNA* handle = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                        UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                    &open_status);
    return U_SUCCESS(open_status) ? handle : nullptr;
  }();
  if (!idna) return std::nullopt;
  // The size is an estimate. If it is too small, ICU reports the length it needs and the call is
  // repeated with that size.
  std::string out(domain.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                          static_cast<int32_t>(out.size()), &info, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // ICU functions return at once when status already holds a failure, so it must be reset before
    // the second call.
    status = U_ZERO_ERROR;
    out.assign(static_cast<std::size_t>(length), '\0');
    info = UIDNA_INFO_INITIALIZER;
    length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                    static_cast<int32_t>(out.size()), &info, &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  // These hyphen, length and empty-label errors are masked out, so "a..b" passes. Any other bit in
  // info.errors rejects the domain; status covers only failures of the call itself.
  constexpr uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  if ((info.errors & ~kIgnored) != 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  // A domain made only of characters that the mapping drops, such as soft hyphens, ends up empty.
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> parse_special_host(std::string_view input) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  const std::string domain = utf8_lossy(percent_decode(input));
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  for (char c : *ascii) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii_lower(*ascii);
}

// Nothing is decoded and IPv4 is not recognised: "127.1" stays as written.
std::optional<std::string> parse_opaque_host(std::string_view input) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  std::string out;
  for (char c : input) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_forbidden_host_code_point(byte)) return std::nullopt;
    if (byte < 0x20 || byte > 0x7E) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  // Lower-cases the escapes written above as well, so the byte 0xC3 ends up as "%c3".
  return ascii_lower(out);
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
