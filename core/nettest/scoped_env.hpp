#pragma once
// Sets (or unsets) an environment variable for the lifetime of the object
// and restores the previous state afterwards. Not thread-safe: use it on the
// test's main thread before starting work that reads the environment.
#include <optional>
#include <string>

namespace zf::nettest {

class ScopedEnv {
 public:
  // `value` none unsets the variable.
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Gives the variable a value with no Unicode reading: bytes that are not
// UTF-8 on POSIX systems, a lone UTF-16 surrogate on Windows (where a value
// made from UTF-8 text is always valid). Pair it with a ScopedEnv of the same
// name, which restores the variable afterwards. One implementation file per
// system (non_unicode_env_posix.cpp, non_unicode_env_windows.cpp).
void set_non_unicode_env(const std::string& name, const std::string& ascii_prefix);

// Clears every proxy variable for its lifetime, so tests are not steered by
// the machine's own proxy settings.
class ScopedNoProxyEnv {
 public:
  ScopedNoProxyEnv();

 private:
  ScopedEnv https_upper_, https_lower_, all_upper_, all_lower_, http_upper_, http_lower_;
};

}  // namespace zf::nettest
