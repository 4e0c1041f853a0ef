#include "desktop/src/window/shared/navigation.hpp"

#include "core/util/utf8.hpp"
#include "desktop/src/lib/system_opener.hpp"

namespace zf {
std::optional<std::string> origin_of(std::string_view url) {
  const auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string scheme = ascii_lower(url.substr(0, colon));
  for (char c : scheme) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return std::nullopt;
  }
  std::string_view rest = url.substr(colon + 3);
  const auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  return scheme + "://" + ascii_lower(authority);
}

NavigationChoice decide_navigation(const NavigationRequest& request, std::string_view page_origin) {
  const bool external_gesture = request.link_click && request.mouse_button == 1 && !request.alt && !request.meta &&
                                (request.new_window || request.ctrl || request.shift);
  if (external_gesture) {
    return opener_scheme_allowed(request.url) ? NavigationChoice::OpenExternally : NavigationChoice::Ignore;
  }
  if (request.new_window) return NavigationChoice::Ignore;
  const auto origin = origin_of(request.url);
  if (origin && *origin == page_origin) return NavigationChoice::Allow;
  return NavigationChoice::Ignore;
}

}  // namespace zf
