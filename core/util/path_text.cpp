#include "core/util/path_text.hpp"

#include <cstdint>

#include "core/util/utf8.hpp"

namespace zf {
namespace {

constexpr bool kNativeIsBytes = std::is_same_v<std::filesystem::path::value_type, char>;

std::string from_u8(const std::u8string& text) { return std::string(reinterpret_cast<const char*>(text.data()), text.size()); }

}  // namespace

// char8_t text converts as UTF-8 on every system (the standard's rule), which
// is why both directions go through std::u8string.
std::filesystem::path path_from_utf8(std::string_view text) {
  std::string chosen(text);
  if (!kNativeIsBytes && !is_valid_utf8(text)) chosen = utf8_lossy(text);
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(chosen.data()), chosen.size()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
  try {
    return utf8_lossy(from_u8(path.u8string()));
  } catch (const std::exception&) {
    // Only UTF-16 with a lone surrogate fails to convert: each unit is then
    // converted on its own, and the lone halves become U+FFFD.
    std::string out;
    for (const auto unit : path.native()) {
      const auto value = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<std::filesystem::path::value_type>>(unit));
      if (value >= 0xD800 && value <= 0xDFFF) {
        out += "\xEF\xBF\xBD";
      } else {
        out += from_u8(std::filesystem::path(std::filesystem::path::string_type(1, unit)).u8string());
      }
    }
    return out;
  }
}

}  // namespace zf
