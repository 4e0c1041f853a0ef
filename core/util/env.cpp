/*
 * Builds the blank check on env_var, trimming only for the test, so callers get surrounding spaces
 * back.
 */
#include "core/util/env.hpp"

#include "core/util/utf8.hpp"

namespace zf {

std::optional<std::string> env_var_nonblank(const char* name) {
  auto value = env_var(name);
  if (!value || trim_unicode_space(*value).empty()) return std::nullopt;
  return value;
}

}  // namespace zf
