#pragma once
// How the local API server maps HTTP requests onto commands and command
// answers onto HTTP responses. Pure functions; the server itself is in
// api_server.hpp.
#include <optional>
#include <string>
#include <string_view>

#include "core/util/json.hpp"
#include "desktop/src/lib/command_table.hpp"
#include "desktop/src/lib/dispatcher.hpp"

namespace zf {

struct ApiCall {
  std::string command;
  Json args;
};

// The command and argument object for a "/v1/" GET path: the old routes of
// the command table's rows (command_table.cpp, script_routes.hpp), or none
// for any other path and for a route that is gone (api_route_gone).
std::optional<ApiCall> api_call_for(std::string_view path, const QueryParams& params);

// The command whose old GET route `path` was, when that route is gone (GET
// /v1/launch: starting a game changes state); the server answers 405 there.
std::optional<std::string_view> api_route_gone(std::string_view path);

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
