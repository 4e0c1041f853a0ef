#include <fmt/format.h>

#include "core/util/utf8.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/open_external.hpp"

namespace zf {

std::string open_external_host(std::string_view rest) {
  const size_t cut = rest.find_first_of("/?#");
  if (cut != std::string_view::npos) rest = rest.substr(0, cut);
  const size_t at = rest.rfind('@');
  if (at != std::string_view::npos) rest = rest.substr(at + 1);
  const size_t colon = rest.find(':');
  if (colon != std::string_view::npos) rest = rest.substr(0, colon);
  return ascii_lower(rest);
}

Expected<void, CommandError> check_external_url(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.substr(0, scheme.size()) != scheme) {
    return make_unexpected(CommandError{"invalid_url", "只允许 https 外链"});
  }
  const std::string host = open_external_host(url.substr(scheme.size()));
  for (auto allowed : hosts::kOpenExternalHosts) {
    if (host == allowed) return {};
  }
  return make_unexpected(CommandError{"host_not_allowed", fmt::format("域名不在放行名单里：{}", host)});
}

CommandOutcome run_open_external(const std::string& url, const Opener& opener) {
  if (auto checked = check_external_url(url); !checked) return make_unexpected(checked.error());
  if (!opener) return make_unexpected(CommandError{"open_failed", "打开失败：没有可用的打开方式"});
  if (auto opened = opener(url); !opened) {
    return make_unexpected(CommandError{"open_failed", fmt::format("打开失败：{}", opened.error())});
  }
  return success_of(Json(nullptr));
}

}  // namespace zf
