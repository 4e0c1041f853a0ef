#pragma once
// JSON values whose objects keep their members in insertion order, so results
// are written in the member order their record defines.
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zf {

using Json = nlohmann::ordered_json;

// Serialises compactly, replacing invalid UTF-8 in strings with U+FFFD rather
// than throwing.
std::string to_json_text(const Json& value);

// How deep the arrays and objects of a JSON text nest, found by one pass over
// the bytes (no recursion, no parsing): brackets inside strings do not count.
// `depth` is the deepest level seen, counted up to `max_depth + 1` at most (the
// scan stops there); `{}` is level 1. `member` is the raw name of the
// outermost object's member whose value went deeper than `max_depth`, empty
// when the outermost value itself did or nothing did. Works on any text: what
// is not JSON is left for the parser to refuse.
struct JsonNesting {
  std::size_t depth = 0;
  std::string_view member;
};
JsonNesting json_nesting(std::string_view text, std::size_t max_depth);

// Json::parse of outside text with a bound on its nesting: a discarded value
// (is_discarded()) when the text nests deeper than `max_depth` levels or is
// not JSON. Everything that walks a Json value (copies, dump, comparison)
// recurses once a level, so no text from outside the process is parsed
// without one.
Json parse_json_within(std::string_view text, std::size_t max_depth);

// The bound for files and answers from elsewhere (caches, store answers,
// export files): far beyond any real document, far below any stack's end.
inline constexpr std::size_t kMaxOutsideJsonDepth = 256;

}  // namespace zf
