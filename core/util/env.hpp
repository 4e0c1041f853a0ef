#pragma once
#include <optional>
#include <string>

namespace zf {

// The value of an environment variable when it is set and valid UTF-8;
// otherwise none (a non-Unicode value counts as unset).
std::optional<std::string> env_var(const char* name);

// As env_var, but also none when the value is empty after trimming Unicode
// white space. The value is returned untrimmed.
std::optional<std::string> env_var_nonblank(const char* name);

}  // namespace zf
