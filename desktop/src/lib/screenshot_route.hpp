#pragma once
// The screenshot route "/v1/screenshots/<appid>/<key>" (and ".../thumbnail"):
// one picture of the chosen account's screenshot index. Under "/v1/" it
// passes every host's checks for commands (the loopback server's token, Host
// and Origin; the windows' own origin), so only the page's own session gets
// it. The picture is the file the index names for that entry, and only when
// it lies inside the account's screenshot folder.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zf {

inline constexpr std::string_view kScreenshotRoutePrefix = "/v1/screenshots/";

// The route's address of one entry's picture or thumbnail.
std::string screenshot_address(std::uint32_t appid, std::string_view key, bool thumbnail);

struct ScreenshotReply {
  int status = 404;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Answers a GET of `path`: 200 with the picture and "Cache-Control: private,
// no-store"; 404 for a malformed path, no Steam folder or account, an entry
// the index does not have or a file outside the folder.
ScreenshotReply screenshot_reply(std::string_view path);

}  // namespace zf
