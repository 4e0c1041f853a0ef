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

// "invalid args `{key}` for command `{command}`: {reason}"
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

}  // namespace zf
