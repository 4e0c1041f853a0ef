#pragma once
#include <cstddef>
#include <memory>

namespace zf {

// Hands memory the allocator holds but no longer uses back to the system.
// A long-running process calls it after a large piece of work (a library
// scan reads and frees many megabytes); it changes nothing that is in use.
void release_free_memory();

// For processes that stay up (the window, the local server): large blocks
// (256 KiB and up) get pages of their own that go back to the system when
// freed, so the megabytes a command reads and answers do not stay behind in
// the allocator's heap between commands.
void keep_large_blocks_apart();

// For short-lived processes that read a lot once (`zenfold invoke`): the
// heap is grown by `bytes` up front and marked for huge pages, large blocks
// come from it rather than from mappings of their own, and it is not given
// back while the process runs. Filling the memory then costs one page fault
// per 2 MiB instead of one per 4 KiB. Untouched room costs nothing.
void prefer_huge_pages_for_heap(std::size_t bytes);

// Raw memory for large arrays that live only as long as one piece of work
// (the nodes of a parsed settings file). Blocks of a few megabytes go on
// huge pages where the system grants them on request: one page fault per
// 2 MiB instead of one per 4 KiB, which on virtual machines is most of the
// cost of filling fresh memory. Null when the memory cannot be had.
struct RawBlockFree {
  void operator()(std::byte* block) const;
};
using RawBlock = std::unique_ptr<std::byte[], RawBlockFree>;
RawBlock allocate_raw_block(std::size_t bytes);

// The size from which allocate_raw_block asks for huge pages.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

}  // namespace zf
