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

// Clears every proxy variable for its lifetime, so tests are not steered by
// the machine's own proxy settings.
class ScopedNoProxyEnv {
 public:
  ScopedNoProxyEnv();

 private:
  ScopedEnv https_upper_, https_lower_, all_upper_, all_lower_, http_upper_, http_lower_;
};

}  // namespace zf::nettest
