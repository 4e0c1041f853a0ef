#include "core/nettest/scoped_env.hpp"

#include <cstdlib>

namespace zf::nettest {

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedNoProxyEnv::ScopedNoProxyEnv()
    : https_upper_("HTTPS_PROXY", std::nullopt),
      https_lower_("https_proxy", std::nullopt),
      all_upper_("ALL_PROXY", std::nullopt),
      all_lower_("all_proxy", std::nullopt),
      http_upper_("HTTP_PROXY", std::nullopt),
      http_lower_("http_proxy", std::nullopt) {}

}  // namespace zf::nettest
