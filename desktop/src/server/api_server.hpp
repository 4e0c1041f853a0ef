#pragma once
// `zenfold serve`: the local API server. It answers the routes every host of
// the page shares (desktop/src/page_routes/page_routes.hpp: the page, its posted
// commands, covers, update progress) and the older GET paths for scripts
// (api_routes.hpp), on 127.0.0.1 only, so that the same page runs in an
// ordinary browser.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/result.hpp"
#include "desktop/src/server/http_server.hpp"

namespace zf {

class PagePresence;

// The session-storage key under which the answer to the forwarding page's
// form leaves the token for the page, which reads it under the same name
// (SESSION_TOKEN_KEY in ui/src/api/session.ts, and in ui/e2e/harness.mjs for
// the end-to-end tests; a test holds them equal).
inline constexpr std::string_view kSessionTokenKey = "zf-core-token";

// The paths only the browser mode serves (browser_mode.hpp):
//   GET  /v1/presence      token; held open for as long as the page lives,
//                          a first line {"mode":"browser"}, then an empty
//                          line every heartbeat; 503 {"error":"too_many_pages"}
//                          when `presence` holds no more pages
//   POST /v1/presence/beat token and the page's own Origin (else 403
//                          {"error":"forbidden_origin"}); a page's beat
//                          where the browser has no shared workers, answered
//                          at once with 200 {"mode":"browser"}; the page
//                          counts as present for `presence`'s beat window;
//                          503 {"error":"quitting"} once the mode ends
//   POST /v1/quit          token; 202 {"quitting":true}, then `quit` runs
//   POST /v1/browser/page  bearer `control_secret` (not the token), from a
//                          second start: `open_page` gets a new one-time
//                          address; 200 {"opened":true} or 502
//                          {"error":"open_failed","detail":…}
struct BrowserModeRoutes {
  PagePresence* presence = nullptr;
  std::function<void()> quit;
  std::string control_secret;
  std::function<Expected<void, std::string>(const std::string& url)> open_page;
  // Called once install_update has answered a successful install; may be
  // empty.
  std::function<void()> installed;
};

struct ApiServerOptions {
  int port = 8787;          // 0 picks a free port
  std::string token;        // the bearer token "/v1/" requests must carry
  // When `port` cannot be bound, take a free one instead of failing.
  bool any_port_if_taken = false;
  // The connections' bounds (http_server.hpp); tests shorten the times.
  HttpLimits limits;
};

// Only the user who started the process is served, within the bounds of
// http_server.hpp. Every request first passes the Host check (403
// {"error":"forbidden_host"})
// and, under "/v1/", the bearer check (401 {"error":"unauthorized"}), except
// POST "/v1/session", where the page trades a one-time code for the token
// (browser_access.hpp). The page and the cover pictures ("/covers/<appid>",
// cover_route.hpp) need no token. No response carries CORS permissions.
// Commands run on the lanes of CommandLanes, as in the window; diagnostic
// lines go to standard output.
class ApiServer {
 public:
  // `browser`: the routes of the browser mode; `zenfold serve` has none.
  explicit ApiServer(ApiServerOptions options, std::optional<BrowserModeRoutes> browser = std::nullopt);
  ~ApiServer();
  ApiServer(const ApiServer&) = delete;
  ApiServer& operator=(const ApiServer&) = delete;

  // Binds 127.0.0.1; returns the bound port or the reason it failed.
  Expected<int, std::string> bind();
  // Serves until stop() is called (from any thread). Requires bind().
  void run();
  // True while run() serves (a stop() before that point makes run() return
  // at once).
  bool running() const;
  void stop();
  // The address a browser opens: this server's page with a fresh one-time
  // code for the token. Each call issues a new code. Requires bind().
  std::string open_url();
  // Makes the open code `code` expire `lifetime` from now
  // (BrowserAccess::limit_code).
  void limit_code(std::string_view code, std::chrono::seconds lifetime);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The `serve` subcommand: parses [--port N] [--dev], chooses the token
// (choose_access_token; --dev admits the fixed development token), binds,
// prints the address to open to standard error and serves until a stop
// request (StopRequestWatch: SIGINT or SIGTERM; Ctrl+C on Windows). Returns
// the exit status (0 after a stop request, 1 when the port cannot be bound,
// 64 for bad arguments).
int run_serve(int argc, char** argv);

}  // namespace zf
