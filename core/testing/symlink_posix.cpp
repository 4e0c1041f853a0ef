/*
 * Makes links through the standard library, taking the error_code overload so that a refusal comes
 * back as false, not as an exception.
 */
#include <system_error>

#include "core/testing/symlink.hpp"

namespace zf::testing {

bool make_symlink(const std::filesystem::path& target, const std::filesystem::path& at) {
  std::error_code error;
  std::filesystem::create_symlink(target, at, error);
  return !error;
}

bool can_make_symlinks(const std::filesystem::path&) { return true; }

}  // namespace zf::testing
