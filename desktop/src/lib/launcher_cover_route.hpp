#pragma once
// The launcher cover route "/v1/launcher-covers/<key>": a cover picture that
// another launcher keeps on this computer (Lutris's "coverart" folder), for
// the platform record whose media key <key> spells in lowercase hex. Under
// "/v1/" it passes every host's checks for commands (the loopback server's
// token, Host and Origin; the windows' own origin), so only the page's own
// session gets it, fetched with its token. Only the file the launcher's
// reader found for that record in the last platform assembly is answered,
// and only while it still lies inside the launcher's art folder.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platforms/record.hpp"

namespace zf {

inline constexpr std::string_view kLauncherCoverRoutePrefix = "/v1/launcher-covers/";

// The route's address of the cover of the record with `media_key`.
std::string launcher_cover_address(std::string_view media_key);

// Remembers the cover files of `games` (cover_file inside cover_folder) as
// the route's index, replacing the index of the assembly before, and gives
// every such record without a coverUrl the route's address. Callable from
// any thread; the index is the process-wide one the route reads.
void publish_launcher_covers(std::vector<platforms::PlatformGame>& games);

struct LauncherCoverReply {
  int status = 404;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Answers a GET of `path`: 200 with the picture (its type read from its
// bytes) and "Cache-Control: private, no-store"; 404 for a malformed path, a
// record the index does not have, a file that has left the folder (a link
// pointing out of it included) or is not a picture.
LauncherCoverReply launcher_cover_reply(std::string_view path);

}  // namespace zf
