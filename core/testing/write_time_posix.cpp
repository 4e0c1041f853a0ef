/*
 * Hands the time straight to the standard call, whose exception passes through.
 */
#include "core/testing/write_time.hpp"

namespace zf::testing {

void set_write_time(const std::filesystem::path& path, std::filesystem::file_time_type time) {
  std::filesystem::last_write_time(path, time);
}

}  // namespace zf::testing
