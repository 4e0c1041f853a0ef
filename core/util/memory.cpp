#include "core/util/memory.hpp"

#include <cstdlib>  // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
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

}  // namespace zf
