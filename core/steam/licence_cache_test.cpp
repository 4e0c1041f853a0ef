#include "core/steam/licence_cache.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/testing/licence_cache_writer.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/crc32.hpp"

namespace zf::steam {
namespace {

using zf::testing::LicenceRecord;

constexpr std::uint32_t kAccount = 87654321;

std::vector<LicenceRecord> sample_licences() {
  return {{.package_id = 0, .flags = 0x200},
          {.package_id = 17, .flags = 0x200, .owner_id = kAccount},
          {.package_id = 18, .flags = 0x208, .owner_id = kAccount},
          {.package_id = 19, .flags = 0x4000, .owner_id = 12345, .time_created = 1600000000}};
}

TEST(LicenceCache, ReadsTheListOfItsAccount) {
  const auto licences = parse_licence_cache(zf::testing::write_licence_cache(sample_licences(), kAccount), kAccount);
  ASSERT_TRUE(licences.has_value());
  ASSERT_EQ(licences->size(), 4u);
  EXPECT_EQ((*licences)[1], (Licence{17, 1700000000, 0x200, 1, kAccount}));
  EXPECT_EQ((*licences)[2].flags, 0x208u);
  EXPECT_EQ((*licences)[3], (Licence{19, 1600000000, 0x4000, 1, 12345}));
  EXPECT_EQ((*licences)[0].owner_id, 0u);
}

TEST(LicenceCache, MaskingIsTheClientsStream) {
  // The first draws in [32, 126] for account 1 are 1 + (893351816 mod 95)
  // and so on (the book's first values of the stream), plus 32.
  const std::string masked = mask_licence_cache(std::string(3, '\0'), 1);
  EXPECT_EQ(static_cast<unsigned char>(masked[0]), 32 + 893351816 % 95);
  EXPECT_EQ(static_cast<unsigned char>(masked[1]), 32 + 197493099 % 95);
  EXPECT_EQ(static_cast<unsigned char>(masked[2]), 32 + 1624379149 % 95);
  EXPECT_EQ(mask_licence_cache(mask_licence_cache("licences", kAccount), kAccount), "licences");
}

TEST(LicenceCache, OnlyTheRightAccountPassesTheCheck) {
  const std::string file = zf::testing::write_licence_cache(sample_licences(), kAccount);
  for (const std::uint32_t other : {kAccount - 1, kAccount + 1, 0u, 1u}) {
    EXPECT_EQ(parse_licence_cache(file, other).error(), LicenceCacheError::BadCrc) << other;
  }
}

TEST(LicenceCache, DamageIsAnErrorAtEveryLength) {
  const std::string file = zf::testing::write_licence_cache(sample_licences(), kAccount);
  // Every cut gives an error, never a shorter list.
  for (std::size_t size = 0; size < file.size(); ++size) {
    const auto read = parse_licence_cache(std::string_view(file).substr(0, size), kAccount);
    ASSERT_FALSE(read.has_value()) << size;
    EXPECT_EQ(read.error(), size < 4 ? LicenceCacheError::TooShort : LicenceCacheError::BadCrc) << size;
  }
  std::string flipped = file;
  flipped[10] = static_cast<char>(flipped[10] ^ 0x01);
  EXPECT_EQ(parse_licence_cache(flipped, kAccount).error(), LicenceCacheError::BadCrc);
}

TEST(LicenceCache, AMessageThatDoesNotParseIsMalformedEvenWithItsCrc) {
  // A licence whose length runs past the message, with a correct CRC.
  std::string plain = "\x08\x01\x12\x40\x08\x11";
  const std::uint32_t crc = zf::crc32(plain);
  plain.append(reinterpret_cast<const char*>(&crc), 4);
  EXPECT_EQ(parse_licence_cache(zf::testing::mask_with_account(plain, kAccount), kAccount).error(),
            LicenceCacheError::Malformed);
}

struct CountCase {
  std::uint32_t package_id;
  std::uint32_t flags;
  bool counts;
};

class LicenceCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(LicenceCounts, ByFlagsAndPackage) {
  Licence licence;
  licence.package_id = GetParam().package_id;
  licence.flags = GetParam().flags;
  EXPECT_EQ(licence_counts(licence), GetParam().counts) << std::hex << GetParam().flags;
}

INSTANTIATE_TEST_SUITE_P(
    Flags, LicenceCounts,
    ::testing::Values(CountCase{5, 0, true}, CountCase{5, 0x200, true}, CountCase{5, 0x1 | 0x40 | 0x80 | 0x100, true},
                      CountCase{5, 0x1000 | 0x4000 | 0x8000 | 0x10000 | 0x20000 | 0x80000 | 0x100000, true},
                      CountCase{0, 0x200, false}, CountCase{5, 0x4, false}, CountCase{5, 0x208, false},
                      CountCase{5, 0x10, false}, CountCase{5, 0x20, false}, CountCase{5, 0x400, false},
                      CountCase{5, 0x800, false}, CountCase{5, 0x2000, false}, CountCase{5, 0x40000, false}));

TEST(AccountLicences, MissingUnreadableOrRead) {
  zf::testing::TempDir dir;
  EXPECT_EQ(read_account_licences(dir.path(), kAccount).state, LicenceState::Missing);
  const auto path = dir / "userdata" / std::to_string(kAccount) / "config" / "licensecache";
  zf::testing::write_file(path, zf::testing::write_licence_cache(sample_licences(), kAccount + 1));
  const AccountLicences other = read_account_licences(dir.path(), kAccount);
  EXPECT_EQ(other.state, LicenceState::Unreadable);
  EXPECT_TRUE(other.licences.empty());
  zf::testing::write_file(path, zf::testing::write_licence_cache(sample_licences(), kAccount));
  const AccountLicences read = read_account_licences(dir.path(), kAccount);
  EXPECT_EQ(read.state, LicenceState::Read);
  EXPECT_EQ(read.licences.size(), 4u);
}

}  // namespace
}  // namespace zf::steam
