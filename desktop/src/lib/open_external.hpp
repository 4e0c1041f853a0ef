#pragma once
#include <array>
#include <string>
#include <string_view>

#include "core/util/command_error.hpp"
#include "core/util/result.hpp"
#include "core/net/hosts.hpp"

namespace zf {

// The host part of an "https://" link as open_external sees it: the text up to
// the first "/", "?" or "#", after the last "@", before the first ":", with
// ASCII letters lower-cased. Expects the text after "https://".
std::string open_external_host(std::string_view rest);

// Steps 1 to 6 of open_external: the error, or nothing when the link may open.
Expected<void, CommandError> check_external_url(std::string_view url);

}  // namespace zf
