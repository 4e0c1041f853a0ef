#pragma once
#include <array>
#include <string>
#include <string_view>

#include "core/util/command_error.hpp"
#include "core/util/result.hpp"
#include "core/net/hosts.hpp"

namespace zf {

// The checks of open_external. The link must begin with exactly "https://";
// it is then parsed as a browser parses it (net::parse_special_url), so the
// host checked is the host the browser will contact: a backslash ends the
// host, user information ends at the last "@", ports and IDNA are handled.
// A link with user information or a port other than 443 is refused as
// "invalid_url", like any other link that is not a plain https address.
// Gives the link serialised from what was parsed, which is what the opener
// receives, or the error.
Expected<std::string, CommandError> check_external_url(std::string_view url);

}  // namespace zf
