#pragma once
// The outbound allow-list: native code contacts only these hosts. Callers
// check every URL with host_of_url, then is_host_allowed, before requesting it.
#include <string_view>

namespace zf::net {

// True when `host` is byte-for-byte one of the allowed hosts of hosts.hpp or
// the host of the program's home address. Hosts from host_of_url are already
// lower-cased, so a differently cased spelling of a URL is allowed too.
bool is_host_allowed(std::string_view host);

}  // namespace zf::net
