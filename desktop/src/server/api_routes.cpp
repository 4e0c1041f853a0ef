#include "desktop/src/server/api_routes.hpp"

#include <utility>

#include "core/util/utf8.hpp"

namespace zf {

std::optional<ApiCall> api_call_for(std::string_view path, const QueryParams& params) {
  for (const CommandRow& row : command_table()) {
    if (row.route.args_of && row.route.path == path) return ApiCall{std::string(row.name), row.route.args_of(params)};
  }
  return std::nullopt;
}

std::optional<std::string_view> api_route_gone(std::string_view path) {
  for (const CommandRow& row : command_table()) {
    if (!row.route.args_of && !row.route.path.empty() && row.route.path == path) return row.name;
  }
  return std::nullopt;
}

std::string api_error_body(std::string_view code, std::string_view detail) {
  Json body = Json::object();
  body["error"] = code;
  body["detail"] = detail;
  return to_json_text(body);
}

ApiResponse api_response_of(const CommandReply& reply) {
  switch (reply.kind) {
    case ReplyKind::Success:
      return {200, reply.text};
    case ReplyKind::Failure: {
      // A failure text that is not JSON gives a discarded value, which is no object, so the code
      // becomes command_failed and the whole text the detail.
      const Json error = Json::parse(reply.text, nullptr, false);
      // value() throws on a non-object, hence the test before it. Its null default covers a
      // missing key, which the const operator[] must not be given.
      const std::string code = error.is_object() && error.value("code", Json()).is_string()
                                   ? error["code"].get<std::string>() : "command_failed";
      const std::string detail = error.is_object() && error.value("detail", Json()).is_string()
                                     ? error["detail"].get<std::string>() : reply.text;
      return {code == "invalid" ? 400 : 500, api_error_body(code, detail)};
    }
    case ReplyKind::Rejection:
      return {400, api_error_body("invalid_args", reply.text)};
  }
  return {500, api_error_body("internal", "unknown reply")};
}

bool host_header_allowed(std::string_view host, int port) {
  // Browsers leave out the scheme's default port.
  if (port == 80 && (host == "127.0.0.1" || ascii_iequals(host, "localhost"))) return true;
  const std::string suffix = ":" + std::to_string(port);
  if (host.size() <= suffix.size() || !host.ends_with(suffix)) return false;
  const std::string_view name = host.substr(0, host.size() - suffix.size());
  return name == "127.0.0.1" || ascii_iequals(name, "localhost");
}

bool bearer_matches(std::string_view authorization, std::string_view token) {
  constexpr std::string_view kScheme = "Bearer ";
  if (!authorization.starts_with(kScheme)) return false;
  const std::string_view given = authorization.substr(kScheme.size());
  // A length mismatch sets a bit that the loop can only add to. Without it, "abab" would match the
  // token "ab", because the index below wraps around.
  unsigned difference = given.size() == token.size() ? 0u : 1u;
  for (std::size_t i = 0; i < given.size(); ++i) {
    // An empty token must not reach the modulo, which would divide by zero.
    const unsigned char expected = token.empty() ? 0 : static_cast<unsigned char>(token[i % token.size()]);
    difference |= static_cast<unsigned char>(given[i]) ^ expected;
  }
  return difference == 0 && !token.empty();
}

}  // namespace zf
