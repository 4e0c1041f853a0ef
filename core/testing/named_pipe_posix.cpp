/*
 * Creates the FIFO with mkfifo, which fails if the path exists.
 */
#include <sys/stat.h>

#include "core/testing/named_pipe.hpp"

namespace zf::testing {

bool make_named_pipe(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

}  // namespace zf::testing
