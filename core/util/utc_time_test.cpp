#include "core/util/utc_time.hpp"

#include <gtest/gtest.h>

namespace zf {
namespace {

struct TimestampCase {
  std::uint64_t seconds;
  std::optional<std::string> text;
};

class FormatUtcTimestamp : public ::testing::TestWithParam<TimestampCase> {};

TEST_P(FormatUtcTimestamp, Formats) { EXPECT_EQ(format_utc_timestamp(GetParam().seconds), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Cases, FormatUtcTimestamp,
                         ::testing::Values(TimestampCase{0, std::nullopt}, TimestampCase{1, "1970-01-01T00:00:01Z"},
                                           TimestampCase{1700000000, "2023-11-14T22:13:20Z"},
                                           TimestampCase{951782400, "2000-02-29T00:00:00Z"},
                                           TimestampCase{4107542399, "2100-02-28T23:59:59Z"},
                                           TimestampCase{253402300799, "9999-12-31T23:59:59Z"},
                                           TimestampCase{253402300800, "10000-01-01T00:00:00Z"},
                                           TimestampCase{UINT64_MAX, "584554051223-11-09T07:00:15Z"}));

TEST(FormatUtcDate, DayOfTheTimestamp) {
  EXPECT_EQ(format_utc_date(0), std::nullopt);
  EXPECT_EQ(format_utc_date(1700000000), "2023-11-14");
  EXPECT_EQ(format_utc_date(951868799), "2000-02-29");
}

}  // namespace
}  // namespace zf
