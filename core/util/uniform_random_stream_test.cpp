#include "core/util/uniform_random_stream.hpp"

#include <gtest/gtest.h>

namespace zf {
namespace {

TEST(UniformRandomStream, FollowsTheShuffledMinimalStandard) {
  // The book's own first values for a seed of -1 (0.41599936, 0.09196489,
  // 0.75641049 as fractions of the modulus); seeds 1 and -1 are one stream.
  for (const std::int32_t seed : {1, -1}) {
    UniformRandomStream stream(seed);
    EXPECT_EQ(stream.next(), 893351816);
    EXPECT_EQ(stream.next(), 197493099);
    EXPECT_EQ(stream.next(), 1624379149);
  }
  UniformRandomStream zero(0);  // a seed of 0 starts as 1 would
  EXPECT_EQ(zero.next(), 893351816);
}

TEST(UniformRandomStream, DrawsWithinTheRange) {
  UniformRandomStream stream(87654321);
  bool low = false, high = false;
  for (int i = 0; i < 20000; ++i) {
    const std::int32_t value = stream.next_in(32, 126);
    ASSERT_GE(value, 32);
    ASSERT_LE(value, 126);
    low = low || value == 32;
    high = high || value == 126;
  }
  EXPECT_TRUE(low && high);
  EXPECT_EQ(stream.next_in(5, 5), 5);
  EXPECT_EQ(stream.next_in(7, 3), 7);
}

}  // namespace
}  // namespace zf
