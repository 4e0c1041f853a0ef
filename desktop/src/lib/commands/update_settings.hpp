#pragma once
// What the update commands take from the configuration.
#include "core/net/hosts.hpp"
#include "core/util/env.hpp"
#include "desktop/src/lib/config.hpp"
#include "desktop/src/updater/update_commands.hpp"

namespace zf {

inline updater::UpdateSettings configured_update_settings() {
  updater::UpdateSettings settings;
  settings.current_version = std::string(config::app_version());
  settings.endpoint_base = std::string(hosts::kUpdateEndpointBase);
  settings.public_key =
      env_var_nonblank(config::kUpdatePublicKeyVariable).value_or(std::string(config::kUpdatePublicKey));
  return settings;
}

}  // namespace zf
