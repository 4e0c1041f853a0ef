/*
 * Serialises JSON values to one line, leaving non-ASCII characters unescaped.
 */
#include "core/util/json.hpp"

namespace zf {

std::string to_json_text(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace zf
