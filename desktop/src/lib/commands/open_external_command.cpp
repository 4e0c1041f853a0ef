#include <fmt/format.h>

#include "core/net/url.hpp"
#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/open_external.hpp"

namespace zf {

Expected<std::string, CommandError> check_external_url(std::string_view url) {
  const CommandError invalid{"invalid_url", "只允许 https 外链"};
  if (!url.starts_with("https://")) return make_unexpected(invalid);
  const auto parsed = net::parse_special_url(url);
  if (!parsed || parsed->scheme != "https") return make_unexpected(invalid);
  // The allowed sites are reached on their own port, without user
  // information: anything else in a link is a disguise.
  if (!parsed->username.empty() || !parsed->password.empty() || !parsed->port.empty()) {
    return make_unexpected(invalid);
  }
  for (auto allowed : hosts::kOpenExternalHosts) {
    if (parsed->host == allowed) return parsed->href();
  }
  return make_unexpected(CommandError{"host_not_allowed", fmt::format("域名不在放行名单里：{}", parsed->host)});
}

Expected<OpenExternalArgs, std::string> decode_open_external_args(const Json& args, std::string_view command) {
  auto url = decode_text(args, command, "url");
  if (!url) return make_unexpected(std::move(url.error()));
  return OpenExternalArgs{std::move(*url)};
}

CommandOutcome run_open_external(const OpenExternalArgs& args, const DispatchEnvironment& env) {
  const Opener& opener = env.open_url;
  const auto checked = check_external_url(args.url);
  if (!checked) return make_unexpected(checked.error());
  if (!opener) return make_unexpected(CommandError{"open_failed", "打开失败：没有可用的打开方式"});
  if (auto opened = opener(*checked); !opened) {
    return make_unexpected(CommandError{"open_failed", fmt::format("打开失败：{}", opened.error())});
  }
  return success_of(Json(nullptr));
}

}  // namespace zf
