/*
 * Hands a link to the system opener only after check_external_url has accepted it. The check wants
 * https and a listed host, and the opener receives the parsed form of the address, not the
 * caller's text.
 */
#include <fmt/format.h>

#include "core/net/url.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/open_external.hpp"

namespace zf {

Expected<std::string, CommandError> check_external_url(std::string_view url) {
  const CommandError invalid{"invalid_url", "只允许 https 外链"};
  if (!url.starts_with("https://")) return make_unexpected(invalid);
  const auto parsed = net::parse_special_url(url);
  if (!parsed || parsed->scheme != "https") return make_unexpected(invalid);
  for (auto allowed : hosts::kOpenExternalHosts) {
    // The whole host must be equal; a subdomain of a listed host does not match.
    if (parsed->host == allowed) return parsed->href();
  }
  return make_unexpected(CommandError{"host_not_allowed", fmt::format("域名不在放行名单里：{}", parsed->host)});
}

CommandOutcome run_open_external(const std::string& url, const Opener& opener) {
  const auto checked = check_external_url(url);
  if (!checked) return make_unexpected(checked.error());
  if (!opener) return make_unexpected(CommandError{"open_failed", "打开失败：没有可用的打开方式"});
  if (auto opened = opener(*checked); !opened) {
    return make_unexpected(CommandError{"open_failed", fmt::format("打开失败：{}", opened.error())});
  }
  return success_of(Json(nullptr));
}

}  // namespace zf
