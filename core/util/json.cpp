#include "core/util/json.hpp"

namespace zf {

std::string to_json_text(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

JsonNesting json_nesting(std::string_view text, std::size_t max_depth) {
  JsonNesting nesting;
  std::size_t depth = 0;
  // The outermost object's member being read: its name is the last string
  // that ended at level 1 of an object.
  std::string_view member;
  bool outer_is_object = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char byte = text[at];
    if (byte == '"') {
      const std::size_t start = at + 1;
      for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\') ++at;
      }
      if (depth == 1 && outer_is_object) member = text.substr(start, std::min(at, text.size()) - start);
    } else if (byte == '{' || byte == '[') {
      if (depth == 0) outer_is_object = byte == '{';
      ++depth;
      if (depth > nesting.depth) nesting.depth = depth;
      if (depth > max_depth) {
        nesting.member = depth > 1 && outer_is_object ? member : std::string_view();
        return nesting;
      }
    } else if ((byte == '}' || byte == ']') && depth > 0) {
      --depth;
    }
  }
  return nesting;
}

Json parse_json_within(std::string_view text, std::size_t max_depth) {
  if (json_nesting(text, max_depth).depth > max_depth) return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace zf
