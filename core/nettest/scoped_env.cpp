/*
 * Saves a variable's state, changes it and puts it back on destruction; the proxy guard is six of
 * these.
 */
#include "core/nettest/scoped_env.hpp"

#include "core/util/env.hpp"

namespace zf::nettest {

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  // This has to be read before the variable is changed. No value here makes the destructor unset
  // the variable again.
  previous_ = env_var(name_.c_str());
  set_env_var(name_, value);
}

ScopedEnv::~ScopedEnv() { set_env_var(name_, previous_); }

ScopedNoProxyEnv::ScopedNoProxyEnv()
    : https_upper_("HTTPS_PROXY", std::nullopt),
      https_lower_("https_proxy", std::nullopt),
      all_upper_("ALL_PROXY", std::nullopt),
      all_lower_("all_proxy", std::nullopt),
      http_upper_("HTTP_PROXY", std::nullopt),
      http_lower_("http_proxy", std::nullopt) {}

}  // namespace zf::nettest
