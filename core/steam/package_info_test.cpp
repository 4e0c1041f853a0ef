#include "core/steam/package_info.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/testing/package_info_writer.hpp"
#include "core/util/file.hpp"

namespace zf::steam {
namespace {

using ::testing::ElementsAre;

std::string real_sample() {
  return read_file(std::filesystem::path(ZF_TESTDATA_DIR) / "package_info" / "packageinfo_v40_89_packages.vdf").value();
}

TEST(PackageInfo, ReadsTheRealSample) {
  const PackageMap packages = parse_package_info(real_sample());
  EXPECT_EQ(packages.size(), 89u);
  ASSERT_TRUE(packages.contains(0));
  EXPECT_EQ(packages.at(0).appids.size(), 185u);  // the free base package
  EXPECT_THAT(std::vector<std::uint32_t>(packages.at(0).appids.begin(), packages.at(0).appids.begin() + 3),
              ElementsAre(5u, 7u, 8u));
  // One gift package is marked as not owned.
  std::vector<std::uint32_t> unowned;
  for (const auto& [id, package] : packages) {
    if (package.counts_as_unowned) unowned.push_back(id);
  }
  EXPECT_THAT(unowned, ElementsAre(17250u));
}

TEST(PackageInfo, BothVersionsFromTheWriter) {
  const std::vector<zf::testing::PackageRecord> records = {
      {10, {100, 101}, false}, {11, {}, true}, {12, {4294967295u}, false}};
  for (const std::uint32_t version : {39u, 40u}) {
    const PackageMap packages = parse_package_info(zf::testing::write_package_info(records, version));
    ASSERT_EQ(packages.size(), 3u) << version;
    EXPECT_EQ(packages.at(10), (PackageApps{{100, 101}, false}));
    EXPECT_EQ(packages.at(11), (PackageApps{{}, true}));
    EXPECT_EQ(packages.at(12).appids, std::vector<std::uint32_t>{4294967295u});
  }
}

TEST(PackageInfo, CutsKeepThePackagesBeforeTheDamage) {
  const std::string file = real_sample();
  std::size_t previous = 0;
  // Every cut reads without leaving the bytes, and a longer file never gives
  // fewer packages.
  for (std::size_t size = 0; size <= file.size(); size += 7) {
    const std::size_t count = parse_package_info(std::string_view(file).substr(0, size)).size();
    EXPECT_GE(count, previous) << size;
    previous = count;
  }
  EXPECT_TRUE(parse_package_info("").empty());
  EXPECT_TRUE(parse_package_info(std::string("\x29\x44\x56\x07\x01\x00\x00\x00", 8)).empty());  // an appinfo magic
}

}  // namespace
}  // namespace zf::steam
