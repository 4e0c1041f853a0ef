#pragma once
// The current PlayStation Plus monthly games, from a community-maintained
// public data file that lists each game's Steam appid.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/net/http_client.hpp"
#include "core/platforms/record.hpp"

namespace zf::platforms {

// The appid of a `steamAppId` value: a text of decimal digits with an optional
// leading "+" that fits 32 bits, or a non-negative JSON integer (its low 32
// bits). None for anything else and for 0.
std::optional<std::uint32_t> psplus_app_id(const Json& value);

// The records of a data-file body fetched from `address`. The note names the
// count and the address; a body that is not the expected JSON gives no
// records and a warning. Pure.
SourceBatch parse_psplus_pool(std::string_view body, std::string_view address);

// Tries `addresses` in order with `client` until one delivers a body (only the
// allow-listed hosts are asked); that body decides the result even when it
// is not the expected JSON. When every address fails the note is a warning
// that tells the last failure in plain words, its text after it. Every request ends by `until` at the latest.
SourceBatch fetch_psplus_pool_from(const net::HttpClient& client, std::span<const std::string_view> addresses,
                                   net::RequestDeadline until = std::nullopt);

// The data file at its three configured addresses, through the shared client.
SourceBatch fetch_psplus_pool(net::RequestDeadline until = std::nullopt);

}  // namespace zf::platforms
