#include "desktop/src/lib/cover_route.hpp"

#include "core/steam/covers.hpp"
#include "core/steam/root.hpp"
#include "desktop/src/lib/steam_account_setting.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {
namespace {

CoverReply not_found() {
  CoverReply reply;
  reply.status = 404;
  reply.content_type = "text/plain; charset=utf-8";
  reply.body = "Not Found";
  reply.headers = {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}};
  return reply;
}

// True when the If-None-Match list names `etag` (or is "*").
bool etag_listed(std::string_view list, std::string_view etag) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (item.starts_with("W/")) item.remove_prefix(2);
    if (item == "*" || item == etag) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

bool is_cover_path(std::string_view path) { return path.starts_with(kCoverRoutePrefix); }

CoverReply cover_reply(std::string_view path, std::string_view if_none_match) {
  if (!is_cover_path(path)) return not_found();
  const auto appid = steam::parse_cover_appid(path.substr(kCoverRoutePrefix.size()));
  if (!appid) return not_found();
  const auto root = configured_steam_root();
  if (!root) return not_found();
  // The grid folder of the account the library shows, asked anew each time,
  // so that choosing another account in the settings changes the pictures.
  const auto file = steam::cover_index(root->path, chosen_steam_account())->find(*appid);
  if (!file) return not_found();
  auto picture = steam::read_cover_picture(*file);
  if (!picture) return not_found();

  CoverReply reply;
  reply.headers = {{"Cache-Control", "private, max-age=3600"},
                   {"ETag", picture->etag},
                   {"X-Content-Type-Options", "nosniff"}};
  if (!if_none_match.empty() && etag_listed(if_none_match, picture->etag)) {
    reply.status = 304;
    return reply;
  }
  reply.status = 200;
  reply.content_type = std::string(picture->content_type);
  reply.body = std::move(picture->bytes);
  return reply;
}

}  // namespace zf
