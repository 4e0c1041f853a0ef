#pragma once
// The cover route "/covers/<appid>": the picture the Steam client keeps on
// disk for an app (core/steam/covers.hpp), answered by the window's own scheme
// and by the local API server alike. It takes no token (an <img> cannot send
// one) and reveals nothing but pictures from the Steam client's own folders.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zf {

inline constexpr std::string_view kCoverRoutePrefix = "/covers/";

struct CoverReply {
  int status = 404;
  std::string content_type;
  std::string body;
  // Extra response headers (caching, sniffing), in order.
  std::vector<std::pair<std::string, std::string>> headers;
};

// True when `path` (without query) belongs to the cover route.
bool is_cover_path(std::string_view path);

// Answers a GET of `path`. The Steam root is discovered as for every command;
// the look-up goes through the root's cover index. `if_none_match` is the
// request's If-None-Match header (empty when absent): a matching ETag gives
// 304 without a body. 200 carries the picture with its type, an ETag and
// "Cache-Control: private, max-age=3600"; a malformed appid, a missing root
// or a missing picture give 404 "Cache-Control: no-store".
CoverReply cover_reply(std::string_view path, std::string_view if_none_match = {});

}  // namespace zf
