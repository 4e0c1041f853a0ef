#include "core/util/env.hpp"

#include <cstdlib>

#include "core/util/utf8.hpp"

namespace zf {

std::optional<std::string> env_var(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  std::string text(value);
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

std::optional<std::string> env_var_nonblank(const char* name) {
  auto value = env_var(name);
  if (!value || trim_unicode_space(*value).empty()) return std::nullopt;
  return value;
}

}  // namespace zf
