#pragma once
// Decoding of command arguments from the request's JSON object. A failure is
// the reason text that goes into "invalid args `{key}` for command `{cmd}`: {reason}".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.hpp"
#include "core/util/result.hpp"

namespace zf {

Expected<std::uint32_t, std::string> decode_u32(const Json& args, std::string_view command, std::string_view key);
Expected<std::vector<std::uint32_t>, std::string> decode_u32_list(const Json& args, std::string_view command,
                                                                  std::string_view key);
Expected<std::string, std::string> decode_text(const Json& args, std::string_view command, std::string_view key);
Expected<std::vector<std::string>, std::string> decode_text_list(const Json& args, std::string_view command,
                                                                 std::string_view key);
Expected<std::optional<std::string>, std::string> decode_optional_text(const Json& args, std::string_view command,
                                                                       std::string_view key);
// A boolean that may be missing or null (false then).
Expected<bool, std::string> decode_optional_flag(const Json& args, std::string_view command, std::string_view key);

// How deep a command's argument object may nest: a level for the object, one
// for a list inside it, and room beyond what any command takes.
inline constexpr std::size_t kMaxArgsDepth = 64;

// Why an argument text was not taken: not a JSON object (a usage error of the
// caller), or nested deeper than kMaxArgsDepth (the rejection text, as for an
// argument that cannot be decoded).
struct ArgsTextError {
  enum class Kind { NotAnObject, TooDeep } kind;
  std::string rejection;  // for TooDeep
};

// The argument object of `text` for `command`, every host's one way in: a
// blank text is {}; the nesting is measured before anything parses or walks
// the text, so that no depth reaches the recursive code behind.
Expected<Json, ArgsTextError> parse_args_text(std::string_view text, std::string_view command);

// "invalid args `{key}` for command `{command}`: {reason}"
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

}  // namespace zf
