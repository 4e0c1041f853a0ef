#include "desktop/src/server/api_routes.hpp"

#include <array>
#include <regex>
#include <utility>

#include "core/util/utf8.hpp"

namespace zf {
namespace {

// A query value becomes a JSON number when it is written like one, so that
// "1.5" or "-1" reach the dispatcher's unsigned-integer decoding as numbers
// and are refused there with its usual text.
Json query_value(const std::string& text) {
  static const std::regex kNumber(R"(-?(0|[1-9][0-9]{0,30})(\.[0-9]{1,30})?([eE][+-]?[0-9]{1,3})?)");
  if (std::regex_match(text, kNumber)) {
    Json number = Json::parse(text, nullptr, false);
    if (!number.is_discarded()) return number;
  }
  return text;
}

const std::string* first_param(const QueryParams& params, const char* key) {
  auto found = params.find(key);
  return found == params.end() ? nullptr : &found->second;
}

Json split_values(std::string_view text, std::string_view separator, bool as_numbers) {
  Json out = Json::array();
  if (text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    const std::string part(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    out.push_back(as_numbers ? query_value(part) : Json(part));
    if (end == std::string_view::npos) break;
    start = end + separator.size();
  }
  return out;
}

void put_gog(Json& args, const QueryParams& params) {
  const auto* gog = first_param(params, "gog");
  args["gogUsername"] = gog ? Json(*gog) : Json(nullptr);
  // "notes=1" asks for the answer with the sources' notes.
  if (const auto* notes = first_param(params, "notes"); notes && *notes == "1") args["withNotes"] = true;
}

}  // namespace

std::optional<ApiCall> api_call_for(std::string_view path, const QueryParams& params) {
  Json args = Json::object();
  if (path == "/v1/core") return ApiCall{"core_info", args};
  if (path == "/v1/steam/root") return ApiCall{"steam_root", args};
  if (path == "/v1/steam/library") return ApiCall{"library", args};
  if (path == "/v1/steam/collections") return ApiCall{"collections", args};
  if (path == "/v1/steam/achievements/overview") return ApiCall{"achievement_overview", args};
  if (path == "/v1/steam/achievements" || path == "/v1/steam/badges") {
    if (const auto* appid = first_param(params, "appid")) args["appid"] = query_value(*appid);
    return ApiCall{path == "/v1/steam/badges" ? "game_badges" : "game_achievements", args};
  }
  if (path == "/v1/steam/names") {
    if (const auto* ids = first_param(params, "ids")) args["ids"] = split_values(*ids, ",", true);
    return ApiCall{"steam_names", args};
  }
  if (path == "/v1/platforms") {
    put_gog(args, params);
    return ApiCall{"platforms", args};
  }
  if (path == "/v1/platforms/import") {
    if (const auto* paths = first_param(params, "paths")) args["paths"] = split_values(*paths, "\x1f", false);
    put_gog(args, params);
    return ApiCall{"import_platforms", args};
  }
  if (path == "/v1/launch") {
    if (const auto* appid = first_param(params, "appid")) args["appid"] = query_value(*appid);
    if (const auto* key = first_param(params, "mediaKey")) args["mediaKey"] = *key;
    if (const auto* action = first_param(params, "action")) args["action"] = *action;
    return ApiCall{"launch_game", args};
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
      const Json error = Json::parse(reply.text, nullptr, false);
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
  unsigned difference = given.size() == token.size() ? 0u : 1u;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const unsigned char expected = token.empty() ? 0 : static_cast<unsigned char>(token[i % token.size()]);
    difference |= static_cast<unsigned char>(given[i]) ^ expected;
  }
  return difference == 0 && !token.empty();
}

}  // namespace zf
