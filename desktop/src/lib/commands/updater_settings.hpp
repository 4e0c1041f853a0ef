#pragma once
// What the updater takes from the configuration (the version, the endpoint
// and the key), for check_update and install_update; not the settings file
// the update_settings command changes.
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
