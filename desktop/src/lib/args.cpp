#include "desktop/src/lib/args.hpp"

#include <cmath>
#include <fmt/format.h>

namespace zf {
namespace {

// Describes a JSON value the way the mismatch message names it.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case Json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return fmt::format("floating point `{}`", value.dump());
    case Json::value_t::string:
      // The dump supplies its own double quotes and escapes. The replace handler matters: with the
      // default strict one, invalid UTF-8 in the string would throw while the error text is being
      // built.
      return fmt::format("string {}", value.dump(-1, ' ', false, Json::error_handler_t::replace));
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

// The command and key appear twice: `appid` of `game_achievements` gives "invalid args `appid` for
// command `game_achievements`: command game_achievements missing required key appid".
std::string missing_key(std::string_view command, std::string_view key) {
  return invalid_args_text(key, command, fmt::format("command {} missing required key {}", command, key));
}

// Accepts 0 to 4294967295. An integer outside that range, such as 4294967296 or -1, is an invalid
// value; anything else is an invalid type, including 5.0, which is not converted even though it is
// whole.
Expected<std::uint32_t, std::string> as_u32(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= 0xFFFFFFFFull) return static_cast<std::uint32_t>(number);
    return make_unexpected(fmt::format("invalid value: integer `{}`, expected u32", number));
  }
  // In the JSON library this test also holds for unsigned numbers, so the unsigned branch must
  // come first: otherwise a value above the int64 range would be reported as a negative one.
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && number <= 0xFFFFFFFFll) return static_cast<std::uint32_t>(number);
    return make_unexpected(fmt::format("invalid value: integer `{}`, expected u32", number));
  }
  return make_unexpected(fmt::format("invalid type: {}, expected u32", describe(value)));
}

// Null means that the key is absent or args is not an object; a key holding JSON null still gives
// a pointer. The result points into args, so it must not outlive it.
const Json* member(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(std::string(key));
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

Expected<Json, ArgsTextError> parse_args_text(std::string_view text, std::string_view command) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Json::object();
  const JsonNesting nesting = json_nesting(text, kMaxArgsDepth);
  if (nesting.depth > kMaxArgsDepth) {
    const std::string reason = fmt::format("nested deeper than {} levels", kMaxArgsDepth);
    return make_unexpected(ArgsTextError{ArgsTextError::Kind::TooDeep,
                                         invalid_args_text(nesting.member.substr(0, 64), command, reason)});
  }
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    return make_unexpected(ArgsTextError{ArgsTextError::Kind::NotAnObject, {}});
  }
  return parsed;
}

Expected<std::uint32_t, std::string> decode_u32(const Json& args, std::string_view command, std::string_view key) {
  const Json* value = member(args, key);
  if (!value) return make_unexpected(missing_key(command, key));
  auto number = as_u32(*value);
  if (!number) return make_unexpected(invalid_args_text(key, command, number.error()));
  return *number;
}

Expected<std::vector<std::uint32_t>, std::string> decode_u32_list(const Json& args, std::string_view command,
                                                                  std::string_view key) {
  const Json* value = member(args, key);
  if (!value) return make_unexpected(missing_key(command, key));
  if (!value->is_array()) {
    return make_unexpected(
        invalid_args_text(key, command, fmt::format("invalid type: {}, expected a sequence", describe(*value))));
  }
  std::vector<std::uint32_t> out;
  out.reserve(value->size());
  for (const auto& element : *value) {
    auto number = as_u32(element);
    // One bad element fails the whole list. The message names the list's key and describes the
    // element, but does not give its position.
    if (!number) return make_unexpected(invalid_args_text(key, command, number.error()));
    out.push_back(*number);
  }
  return out;
}

Expected<std::string, std::string> decode_text(const Json& args, std::string_view command, std::string_view key) {
  const Json* value = member(args, key);
  if (!value) return make_unexpected(missing_key(command, key));
  if (!value->is_string()) {
    return make_unexpected(
        invalid_args_text(key, command, fmt::format("invalid type: {}, expected a string", describe(*value))));
  }
  return value->get<std::string>();
}

Expected<std::vector<std::string>, std::string> decode_text_list(const Json& args, std::string_view command,
                                                                 std::string_view key) {
  const Json* value = member(args, key);
  if (!value) return make_unexpected(missing_key(command, key));
  if (!value->is_array()) {
    return make_unexpected(
        invalid_args_text(key, command, fmt::format("invalid type: {}, expected a sequence", describe(*value))));
  }
  std::vector<std::string> out;
  out.reserve(value->size());
  for (const auto& element : *value) {
    if (!element.is_string()) {
      return make_unexpected(
          invalid_args_text(key, command, fmt::format("invalid type: {}, expected a string", describe(element))));
    }
    out.push_back(element.get<std::string>());
  }
  return out;
}

Expected<std::optional<std::string>, std::string> decode_optional_text(const Json& args, std::string_view command,
                                                                       std::string_view key) {
  const Json* value = member(args, key);
  // An absent key and a JSON null both succeed with an empty optional, while an empty string
  // counts as a present value.
  if (!value || value->is_null()) return std::optional<std::string>{};
  if (!value->is_string()) {
    return make_unexpected(
        invalid_args_text(key, command, fmt::format("invalid type: {}, expected a string", describe(*value))));
  }
  return std::optional<std::string>(value->get<std::string>());
}

Expected<bool, std::string> decode_optional_flag(const Json& args, std::string_view command, std::string_view key) {
  const Json* value = member(args, key);
  if (!value || value->is_null()) return false;
  if (!value->is_boolean()) {
    return make_unexpected(
        invalid_args_text(key, command, fmt::format("invalid type: {}, expected a boolean", describe(*value))));
  }
  return value->get<bool>();
}

}  // namespace zf
