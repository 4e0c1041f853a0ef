/*
 * Turns version text into a SemVer and puts two of them in order. parse_semver cuts off the build
 * part and then the pre-release, passes the remaining core through split and parse_number, and
 * stops with an error text at the first broken rule. compare_precedence leans on those checks:
 * compare_identifiers may take the longer numeric identifier as the larger one because parsing has
 * refused leading zeros. No state is kept between calls, and the views used while parsing point
 * into the caller's text until the identifiers are copied into the result.
 */
#include "desktop/src/updater/semver.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zf::updater {
namespace {

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

Expected<std::uint64_t, std::string> parse_number(std::string_view text, std::string_view what) {
  if (!is_digits(text)) return make_unexpected(fmt::format("invalid {} version number \"{}\"", what, text));
  if (text.size() > 1 && text[0] == '0') {
    return make_unexpected(fmt::format("{} version number \"{}\" has a leading zero", what, text));
  }
  std::uint64_t value = 0;
  for (char c : text) {
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned arithmetic wraps silently. For
    // 18446744073709551616 the last digit 6 gives a limit of 1844674407370955160, which the prefix
    // 1844674407370955161 exceeds; with a last digit of 5 the limit is 1844674407370955161 and the
    // number still fits.
    if (value > (UINT64_MAX - digit) / 10) {
      return make_unexpected(fmt::format("{} version number \"{}\" is too large", what, text));
    }
    value = value * 10 + digit;
  }
  return value;
}

// Empty parts are kept: "a..b" gives "a", "" and "b", and empty text gives one empty part. The
// caller depends on this to refuse missing parts.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Numeric identifiers have no leading zeros, so the longer one is larger and
// equal lengths compare as text; this holds for any number of digits.
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  const bool a_numeric = is_digits(a);
  const bool b_numeric = is_digits(b);
  if (a_numeric && b_numeric) {
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

Expected<SemVer, std::string> parse_semver(std::string_view text) {
  SemVer version;
  std::string_view core = text;
  std::string_view pre;
  std::string_view build;
  bool has_pre = false;
  bool has_build = false;
  // The '+' is cut first because build metadata may hold hyphens: in "1.0.0+a-b" a search for '-'
  // first would take "b" for a pre-release.
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    build = core.substr(plus + 1);
    core = core.substr(0, plus);
    has_build = true;
  }
  // Later hyphens stay inside the identifiers, so "1.0.0-x-y" has the pre-release "x-y".
  if (auto hyphen = core.find('-'); hyphen != std::string_view::npos) {
    pre = core.substr(hyphen + 1);
    core = core.substr(0, hyphen);
    has_pre = true;
  }
  const auto numbers = split(core, '.');
  if (numbers.size() != 3) {
    return make_unexpected(fmt::format("version \"{}\" is not MAJOR.MINOR.PATCH", text));
  }
  auto major = parse_number(numbers[0], "major");
  if (!major) return make_unexpected(major.error());
  auto minor = parse_number(numbers[1], "minor");
  if (!minor) return make_unexpected(minor.error());
  auto patch = parse_number(numbers[2], "patch");
  if (!patch) return make_unexpected(patch.error());
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;

  // The flag tells "1.2.3-" from "1.2.3": the former yields one empty identifier, which
  // is_identifier refuses.
  if (has_pre) {
    for (auto identifier : split(pre, '.')) {
      if (!is_identifier(identifier)) {
        return make_unexpected(fmt::format("invalid pre-release identifier \"{}\"", identifier));
      }
      if (is_digits(identifier) && identifier.size() > 1 && identifier[0] == '0') {
        return make_unexpected(fmt::format("pre-release identifier \"{}\" has a leading zero", identifier));
      }
      version.pre_release.emplace_back(identifier);
    }
  }
  if (has_build) {
    for (auto identifier : split(build, '.')) {
      if (!is_identifier(identifier)) {
        return make_unexpected(fmt::format("invalid build metadata identifier \"{}\"", identifier));
      }
      // Leading zeros are kept here ("001"), as build identifiers are not compared.
      version.build.emplace_back(identifier);
    }
  }
  return version;
}

std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b) {
  if (auto order = a.major <=> b.major; order != 0) return order;
  if (auto order = a.minor <=> b.minor; order != 0) return order;
  if (auto order = a.patch <=> b.patch; order != 0) return order;
  // A release outranks any pre-release of the same numbers.
  if (a.pre_release.empty() && b.pre_release.empty()) return std::strong_ordering::equal;
  if (a.pre_release.empty()) return std::strong_ordering::greater;
  if (b.pre_release.empty()) return std::strong_ordering::less;
  const std::size_t common = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (auto order = compare_identifiers(a.pre_release[i], b.pre_release[i]); order != 0) return order;
  }
  // With all shared identifiers equal the longer list wins: alpha is below alpha.1.
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace zf::updater
