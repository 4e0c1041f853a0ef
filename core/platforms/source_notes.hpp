#pragma once
// The notes of the network sources in plain words: what went wrong and what
// the user can do about it. The request's own failure text (an address, a
// library's message) is the note's detail, for the log only.
#include <string>
#include <string_view>

#include "core/net/http_client.hpp"
#include "core/platforms/record.hpp"

namespace zf::platforms {

// The note of a network source that delivered nothing because of `failure`.
// `source` names the source as the user knows it ("GOG", "PS Plus 会免数据").
// The batch holds no records; its note is a warning whose detail is the
// failure's own text.
SourceBatch network_failure_batch(std::string_view source, const net::HttpFailure& failure);

}  // namespace zf::platforms
