#pragma once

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

}  // namespace zf
