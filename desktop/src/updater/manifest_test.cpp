/*
 * Feeds JSON texts and one stored release file to parse_release_manifest and checks the parsed
 * members or the presence of an error. The date check and the platform key are called directly,
 * without a manifest. The tests share no state, so their order does not matter. ASSERT_TRUE guards
 * each read of a parsed value, because an error result holds none.
 */
#include "desktop/src/updater/manifest.hpp"

#include <gtest/gtest.h>

#include "core/util/file.hpp"

namespace zf::updater {
namespace {

TEST(ReleaseManifest, ParsesAllMembers) {
  auto manifest = parse_release_manifest(R"({
    "version": "0.2.0-unstable.1",
    "notes": "修复若干问题",
    "pub_date": "2026-12-01T08:30:00Z",
    "platforms": {
      "linux-x86_64": {"signature": "c2ln", "url": "https://updates.example/zenfold"},
      "windows-x86_64": {"signature": "d2lu", "url": "https://updates.example/zenfold.msi"}
    }})");
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version, "0.2.0-unstable.1");
  // The pre-release part is split at its dots and stays text: "unstable.1" gives "unstable" and
  // "1", not the number 1.
  EXPECT_EQ(manifest->semver.pre_release, (std::vector<std::string>{"unstable", "1"}));
  EXPECT_EQ(manifest->notes, "修复若干问题");
  EXPECT_EQ(manifest->pub_date, "2026-12-01T08:30:00Z");
  ASSERT_EQ(manifest->platforms.size(), 2u);
  EXPECT_EQ(manifest->platforms.at("linux-x86_64").url, "https://updates.example/zenfold");
  EXPECT_EQ(manifest->platforms.at("windows-x86_64").signature, "d2lu");
}

TEST(ReleaseManifest, ReadsAFullReleaseFile) {
  auto text = read_file(std::string(ZF_TESTDATA_DIR) + "/manifest/full_release.json");
  ASSERT_TRUE(text);
  auto manifest = parse_release_manifest(*text);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version, "0.2.0-unstable.1");
  EXPECT_TRUE(manifest->platforms.contains("linux-x86_64"));
  EXPECT_TRUE(manifest->platforms.at("windows-x86_64").url.ends_with(".msi"));
}

TEST(ReleaseManifest, OptionalMembersMayBeAbsentOrNull) {
  // One optional member is null and the other is missing, which covers both ways of being absent.
  // An empty platforms object is valid too, whereas leaving it out is an error.
  auto manifest = parse_release_manifest(R"({"version":"v1.0.0","notes":null,"platforms":{}})");
  ASSERT_TRUE(manifest) << manifest.error();
  // The leading "v" stays in the version text and is dropped only for the parsed semver.
  EXPECT_EQ(manifest->version, "v1.0.0");
  EXPECT_EQ(manifest->semver.major, 1u);
  EXPECT_FALSE(manifest->notes);
  EXPECT_FALSE(manifest->pub_date);
  EXPECT_TRUE(manifest->platforms.empty());
}

TEST(ReleaseManifest, RefusesBrokenManifests) {
  // Most cases spoil one member of an otherwise valid manifest. The last shows that null does not
  // count as absent for a required member.
  const char* cases[] = {
      "",
      "<html>503 Service Unavailable</html>",
      "[]",
      R"({"platforms":{}})",
      R"({"version":1,"platforms":{}})",
      R"({"version":"1.0","platforms":{}})",
      R"({"version":"1.0.0"})",
      R"({"version":"1.0.0","platforms":[]})",
      R"({"version":"1.0.0","notes":5,"platforms":{}})",
      R"({"version":"1.0.0","pub_date":"yesterday","platforms":{}})",
      R"({"version":"1.0.0","pub_date":7,"platforms":{}})",
      R"({"version":"1.0.0","platforms":{"linux-x86_64":"x"}})",
      R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://x"}}})",
      R"({"version":"1.0.0","platforms":{"linux-x86_64":{"signature":"x"}}})",
      R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":null,"signature":"x"}}})",
  };
  for (const char* text : cases) EXPECT_FALSE(parse_release_manifest(text)) << text;
}

TEST(ReleaseManifest, DateTimeForms) {
  for (const char* good : {"2026-12-01T08:30:00Z", "2026-12-01t08:30:00z", "2026-12-01 08:30:00+08:00",
                           "2024-02-29T23:59:60.123456-05:30", "2026-01-31T00:00:00.0Z"}) {
    EXPECT_TRUE(is_rfc3339_date_time(good)) << good;
  }
  // 29 February fails for 2026, and for 1900, which is divisible by 100 but not by 400. Second 60
  // passes above as a leap second, while 61 fails here.
  for (const char* bad : {"", "2026-12-01", "2026-12-01T08:30:00", "2026-13-01T08:30:00Z", "2026-02-29T08:30:00Z",
                          "2026-12-01T24:00:00Z", "2026-12-01T08:60:00Z", "2026-12-01T08:30:61Z",
                          "2026-12-01T08:30:00.Z", "2026-12-01T08:30:00+0800", "2026-12-01T08:30:00+24:00",
                          "2026-12-01T08:30:00Zjunk", "2026/12/01T08:30:00Z", "2026-12-00T08:30:00Z",
                          "1900-02-29T00:00:00Z"}) {
    EXPECT_FALSE(is_rfc3339_date_time(bad)) << bad;
  }
}

TEST(ReleaseManifest, PlatformKeyNamesSystemAndArchitecture) {
  const std::string_view key = current_platform_key();
  // On other platforms only the dash is checked, not the exact key.
  EXPECT_NE(key.find('-'), std::string_view::npos);
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(key, "linux-x86_64");
#endif
}

}  // namespace
}  // namespace zf::updater
