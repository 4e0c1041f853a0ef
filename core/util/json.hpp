#pragma once
// JSON values whose objects keep their members in insertion order, so results
// are written in the member order their record defines.
#include <nlohmann/json.hpp>

namespace zf {

using Json = nlohmann::ordered_json;

// Serialises compactly, replacing invalid UTF-8 in strings with U+FFFD rather
// than throwing.
std::string to_json_text(const Json& value);

}  // namespace zf
