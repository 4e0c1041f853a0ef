/*
 * Creates nothing and returns false, whatever the path.
 */
#include "core/testing/named_pipe.hpp"

namespace zf::testing {

bool make_named_pipe(const std::filesystem::path&) { return false; }

}  // namespace zf::testing
