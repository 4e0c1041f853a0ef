/*
 * Runs the parser and the ordering over literal version texts. must_parse supplies a SemVer where
 * the text has to be valid, while malformed texts go to parse_semver directly. The ordering test
 * walks a list sorted upwards and compares neighbours, so a new entry must be put at its place in
 * the order.
 */
#include "desktop/src/updater/semver.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zf::updater {
namespace {

SemVer must_parse(std::string_view text) {
  auto parsed = parse_semver(text);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
  // returns a value; after a failure the test goes on with 0.0.0.
  EXPECT_TRUE(parsed) << text << ": " << (parsed ? "" : parsed.error());
  return parsed.value_or(SemVer{});
}

TEST(SemVer, ParsesAllParts) {
  const SemVer version = must_parse("1.22.333-unstable.3+build.7");
  EXPECT_EQ(version.major, 1u);
  EXPECT_EQ(version.minor, 22u);
  EXPECT_EQ(version.patch, 333u);
  EXPECT_EQ(version.pre_release, (std::vector<std::string>{"unstable", "3"}));
  EXPECT_EQ(version.build, (std::vector<std::string>{"build", "7"}));
}

TEST(SemVer, RejectsMalformedVersions) {
  for (std::string_view text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "1.2.3-", "1.2.3-a..b",
                                "1.2.3-01", "1.2.3+", "1.2.3+a..b", "1.2.3-a_b", "v1.2.3", " 1.2.3", "1.2.3 ",
                                "1.2.-3", "18446744073709551616.0.0", "1.2.3-\xc3\xa9"}) {
    // 18446744073709551616 is UINT64_MAX + 1, and "1.2.-3" fails because the cut at the hyphen
    // leaves an empty patch number.
    EXPECT_FALSE(parse_semver(text)) << text;
  }
}

TEST(SemVer, AcceptsLargestNumbersAndOddIdentifiers) {
  EXPECT_EQ(must_parse("18446744073709551615.0.0").major, UINT64_MAX);
  // "0A" may start with a zero because it is not numeric, and a lone "-" is a full identifier.
  EXPECT_EQ(must_parse("1.0.0-0A.-.x-y").pre_release.size(), 3u);
  EXPECT_EQ(must_parse("1.0.0+001").build, (std::vector<std::string>{"001"}));
}

// Each version is lower than the next one.
TEST(SemVer, PrecedenceFollowsTheOrderOfTheStandard) {
  const char* ascending[] = {"0.1.0-unstable.3",
                             "0.1.0-unstable.10",
                             "0.1.0",
                             "1.0.0-alpha",
                             "1.0.0-alpha.1",
                             "1.0.0-alpha.beta",
                             "1.0.0-beta",
                             "1.0.0-beta.2",
                             "1.0.0-beta.11",
                             "1.0.0-beta.99999999999999999999999",
                             "1.0.0-rc.1",
                             "1.0.0",
                             "1.0.1",
                             "1.2.0",
                             "1.10.0",
                             "2.0.0"};
  // The long run of nines in the list does not fit in 64 bits, so its place above beta.11 shows
  // that identifiers are compared without converting them.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const SemVer lower = must_parse(ascending[i]);
    const SemVer higher = must_parse(ascending[i + 1]);
    EXPECT_EQ(compare_precedence(lower, higher), std::strong_ordering::less) << ascending[i] << " < " << ascending[i + 1];
    // The swapped call catches an ordering that is right in one direction only.
    EXPECT_EQ(compare_precedence(higher, lower), std::strong_ordering::greater) << ascending[i + 1];
  }
}

TEST(SemVer, BuildMetadataDoesNotChangePrecedence) {
  EXPECT_EQ(compare_precedence(must_parse("1.0.0+a"), must_parse("1.0.0+b")), std::strong_ordering::equal);
  EXPECT_EQ(compare_precedence(must_parse("1.0.0-rc.1+a"), must_parse("1.0.0-rc.1")), std::strong_ordering::equal);
}

}  // namespace
}  // namespace zf::updater
