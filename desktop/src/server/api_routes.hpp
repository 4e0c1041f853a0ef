#pragma once
// How the local API server maps HTTP requests onto commands and command
// answers onto HTTP responses. Pure functions; the server itself is in
// api_server.hpp.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/json.hpp"
#include "desktop/src/lib/dispatcher.hpp"

namespace zf {

// Decoded query parameters (the same shape as the HTTP library's).
using QueryParams = std::multimap<std::string, std::string>;

struct ApiCall {
  std::string command;
  Json args;
};

// The command and argument object for a "/v1/" path, or none for an unknown
// path. Query values that read as JSON numbers become numbers, others stay
// texts, so the dispatcher's own decoding decides what is acceptable:
//   /v1/core                 core_info
//   /v1/steam/root           steam_root
//   /v1/steam/library        library
//   /v1/steam/collections    collections
//   /v1/steam/achievements   game_achievements  appid=<n>
//   /v1/steam/achievements/overview   achievement_overview
//   /v1/steam/badges         game_badges        appid=<n>
//   /v1/steam/names          steam_names        ids=<n>,<n>,...  (empty: no ids)
//   /v1/platforms            platforms          gog=<name> (absent: null)
//   /v1/platforms/import     import_platforms   paths=<p>U+001F<p>..., gog=<name>
//   /v1/launch               launch_game        appid=<n> or mediaKey=<key>, action=<a>
// A missing parameter leaves its argument member out.
std::optional<ApiCall> api_call_for(std::string_view path, const QueryParams& params);

struct ApiResponse {
  int status;
  std::string body;  // JSON text
};

// 200 with the result; a CommandError as {"error": code, "detail": detail}
// with 400 for "invalid" and 500 otherwise; a plain rejection as 400
// {"error":"invalid_args","detail": text}.
ApiResponse api_response_of(const CommandReply& reply);

// {"error": code, "detail": detail}.
std::string api_error_body(std::string_view code, std::string_view detail);

// True when the Host header names this server: "127.0.0.1:<port>" or
// "localhost:<port>" (host compared without regard to ASCII case), on port
// 80 also without the port. Anything else, including a missing port, is
// refused so that a foreign name resolving
// to this machine cannot reach the API.
bool host_header_allowed(std::string_view host, int port);

// True when `authorization` is "Bearer " followed by exactly `token`. The
// comparison does not stop at the first differing byte.
bool bearer_matches(std::string_view authorization, std::string_view token);

}  // namespace zf
