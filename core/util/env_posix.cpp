/*
 * Reads and writes the environment through the C library, whose values are plain bytes and so are
 * checked for UTF-8 on reading.
 */
#include <cstdlib>

#include "core/util/env.hpp"
#include "core/util/utf8.hpp"

namespace zf {

std::optional<std::string> env_var(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  // Copied, since a later change to the environment may invalidate the pointer.
  std::string text(value);
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

void set_env_var(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace zf
