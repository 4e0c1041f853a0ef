#pragma once
// Semantic Versioning 2.0.0: parsing and precedence.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/result.hpp"

namespace zf::updater {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // Dot-separated pre-release identifiers; empty for a release.
  std::vector<std::string> pre_release;
  // Build metadata identifiers; they never affect precedence.
  std::vector<std::string> build;
};

// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]" strictly: numeric parts without
// leading zeros and within 64 bits, identifiers of [0-9A-Za-z-], none empty,
// numeric pre-release identifiers without leading zeros. The error names the
// offending part.
Expected<SemVer, std::string> parse_semver(std::string_view text);

// Precedence order: numeric parts, then a pre-release sorts before its
// release, then identifiers pairwise (numeric ones by value, below
// alphanumeric ones, which compare by ASCII); build metadata is ignored.
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);

}  // namespace zf::updater
