#pragma once

namespace zf {

// Hands memory the allocator holds but no longer uses back to the system.
// A long-running process calls it after a large piece of work (a library
// scan reads and frees many megabytes); it changes nothing that is in use.
void release_free_memory();

}  // namespace zf
