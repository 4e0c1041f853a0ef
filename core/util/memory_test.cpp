#include "core/util/memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace zf {
namespace {

// Small blocks come from the ordinary heap, large ones on whole huge pages;
// every byte asked for must be usable either way.
TEST(RawBlock, BlocksOfEverySizeHoldWhatIsWritten) {
  const std::size_t sizes[] = {0, 1, 4096, kHugePageBytes - 1, kHugePageBytes, 5 * kHugePageBytes + 3};
  for (const std::size_t size : sizes) {
    RawBlock block = allocate_raw_block(size);
    ASSERT_NE(block, nullptr) << size;
    std::memset(block.get(), 0x5A, size);
    if (size > 0) {
      EXPECT_EQ(block[0], std::byte{0x5A}) << size;
      EXPECT_EQ(block[size - 1], std::byte{0x5A}) << size;
    }
#if defined(__linux__)
    if (size >= kHugePageBytes) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % kHugePageBytes, 0u) << size;
    }
#endif
  }
}

}  // namespace
}  // namespace zf
