#include "desktop/src/lib/system_opener.hpp"

#include <array>

#include "core/util/utf8.hpp"

namespace zf {

bool opener_scheme_allowed(std::string_view url) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"http", "https", "mailto", "tel"};
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string scheme = ascii_lower(url.substr(0, colon));
  for (auto allowed : kSchemes) {
    if (scheme == allowed) return true;
  }
  return false;
}

}  // namespace zf
