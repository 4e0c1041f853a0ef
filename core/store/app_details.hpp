#pragma once
// The Steam store's public app-details endpoint, shared by the name lookup
// and the store metadata of one game.
#include <cstdint>
#include <string>

#include "core/util/result.hpp"

namespace zf::store {

// "<store endpoint>?appids=<appid>&l=schinese", after checking that the
// endpoint parses and its host is on the allow-list; otherwise the reason.
Expected<std::string, std::string> app_details_url(std::uint32_t appid);

}  // namespace zf::store
