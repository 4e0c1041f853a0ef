#pragma once
#include <optional>
#include <string>

namespace zf {

// The value of an environment variable when it is set and valid Unicode,
// as UTF-8; otherwise none (a non-Unicode value counts as unset).
std::optional<std::string> env_var(const char* name);

// As env_var, but also none when the value is empty after trimming Unicode
// white space. The value is returned untrimmed.
std::optional<std::string> env_var_nonblank(const char* name);

// Sets a variable of this process (UTF-8 name and value), or removes it when
// `value` is none. Not safe while another thread reads the environment.
void set_env_var(const std::string& name, const std::optional<std::string>& value);

}  // namespace zf
