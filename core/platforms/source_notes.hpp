#pragma once
// The notes of the network sources in plain words: what went wrong and what
// the user can do about it, with the request's own failure text after it.
#include <string>
#include <string_view>

#include "core/net/http_client.hpp"

namespace zf::platforms {

// The note of a network source that delivered nothing because of `failure`.
// `source` names the source as the user knows it ("GOG", "PS Plus 会免数据").
// The text ends with "详情：" and the failure's own text.
std::string network_failure_note(std::string_view source, const net::HttpFailure& failure);

}  // namespace zf::platforms
