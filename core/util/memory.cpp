#include "core/util/memory.hpp"

#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zf {

void release_free_memory() {
#if defined(__GLIBC__)
  // glibc keeps freed pages in its arenas (one per thread that allocated)
  // until asked; other allocators return them on their own.
  malloc_trim(0);
#endif
}

void keep_large_blocks_apart() {
#if defined(__GLIBC__)
  // A fixed threshold also stops glibc from raising it after each large
  // block is freed, which would move later large blocks into the heap.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void prefer_huge_pages_for_heap(std::size_t bytes) {
#if defined(__GLIBC__) && defined(__linux__) && defined(MADV_HUGEPAGE)
  const int limit = 1 << 30;
  mallopt(M_MMAP_THRESHOLD, limit);
  mallopt(M_TRIM_THRESHOLD, limit);
  void* room = std::malloc(bytes);
  if (!room) return;
  // Whole huge pages inside the block; the block itself goes back to the
  // heap's free top, where later allocations are carved from it.
  const auto begin = reinterpret_cast<std::uintptr_t>(room);
  const std::uintptr_t first = (begin + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  const std::uintptr_t last = (begin + bytes) / kHugePageBytes * kHugePageBytes;
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  std::free(room);
#else
  (void)bytes;
#endif
}

void RawBlockFree::operator()(std::byte* block) const { std::free(block); }

RawBlock allocate_raw_block(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= kHugePageBytes) {
    // Whole huge pages, aligned to them, so that every page of the block
    // can be one.
    const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    void* block = std::aligned_alloc(kHugePageBytes, rounded);
    if (block) ::madvise(block, rounded, MADV_HUGEPAGE);
    return RawBlock(static_cast<std::byte*>(block));
  }
#endif
  return RawBlock(static_cast<std::byte*>(std::malloc(bytes > 0 ? bytes : 1)));
}

}  // namespace zf
