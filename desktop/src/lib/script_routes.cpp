#include "desktop/src/lib/script_routes.hpp"

#include <regex>
#include <string>
#include <string_view>

namespace zf {
namespace {

// A query value becomes a JSON number when it is written like one, so that
// "1.5" or "-1" reach the unsigned-integer decoding as numbers and are
// refused there with its usual text.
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

}  // namespace

Json no_query_args(const QueryParams&) { return Json::object(); }

Json appid_query_args(const QueryParams& params) {
  Json args = Json::object();
  if (const auto* appid = first_param(params, "appid")) args["appid"] = query_value(*appid);
  return args;
}

Json steam_names_query_args(const QueryParams& params) {
  Json args = Json::object();
  if (const auto* ids = first_param(params, "ids")) args["ids"] = split_values(*ids, ",", true);
  return args;
}

namespace {

void put_platforms_params(Json& args, const QueryParams& params) {
  const auto* gog = first_param(params, "gog");
  args["gogUsername"] = gog ? Json(*gog) : Json(nullptr);
  if (const auto* notes = first_param(params, "notes"); notes && *notes == "1") args["withNotes"] = true;
}

}  // namespace

Json platforms_query_args(const QueryParams& params) {
  Json args = Json::object();
  put_platforms_params(args, params);
  return args;
}

Json import_platforms_query_args(const QueryParams& params) {
  Json args = Json::object();
  if (const auto* paths = first_param(params, "paths")) args["paths"] = split_values(*paths, "\x1f", false);
  put_platforms_params(args, params);
  return args;
}

}  // namespace zf
