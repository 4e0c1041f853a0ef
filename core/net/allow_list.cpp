#include "core/net/allow_list.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "core/net/hosts.hpp"
#include "core/net/url.hpp"

namespace zf::net {

bool is_host_allowed(std::string_view host) {
  if (std::find(hosts::kAllowedHosts.begin(), hosts::kAllowedHosts.end(), host) != hosts::kAllowedHosts.end()) {
    return true;
  }
  // Parsed once; the home address is a constant, so this never changes.
  static const std::optional<std::string> home_host = host_of_url(hosts::kHomeAddress);
  return home_host && host == *home_host;
}

}  // namespace zf::net
