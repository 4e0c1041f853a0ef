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
