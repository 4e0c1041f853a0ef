#pragma once
// Who may use the local API server from an ordinary browser.
//
// Every start makes a fresh random bearer token (unless ZF_CORE_TOKEN names
// one, or the fixed development token is asked for with `serve --dev`). The
// token itself is never printed. Instead the server prints one address to
// open, which carries a one-time code in its fragment:
//
//     http://127.0.0.1:PORT/#code=<32 hex digits>
//
// The page finds the code in its address, removes it, and exchanges it once:
//
//     POST /v1/session   Content-Type: application/json   {"code":"<code>"}
//     200 {"token":"<token>"}          (Cache-Control: no-store)
//     403 {"error":"invalid_code",…}   unknown or already used code
//
// and keeps the token in the tab's session storage, so a reload still works
// while the printed address is useless after its first use. The fragment
// never reaches a server, a log or a Referer header. The browser mode's
// forwarding page posts the code in a form instead (open_session_by_form),
// so that no address with it is kept in the browser's history.
//
// Use from any server that hands the page to a browser:
//     BrowserAccess access(choose_access_token(development).value);
//     print or open browser_open_url(port, access.issue_code());
//     "/v1/" requests:   access.accepts(Authorization header)
//     POST /v1/session:  exchange_session_code(access, request, port)
// Everything here is thread-safe.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zf {

// Lower-case hex text of `bytes` bytes from the system's secure random source.
std::string random_secret(std::size_t bytes);

enum class AccessTokenSource { Environment, Development, Random };

struct AccessToken {
  std::string value;
  AccessTokenSource source;
};

// ZF_CORE_TOKEN when set and not blank; else the fixed development token when
// `development` is true (the page's development server uses it); else 32
// fresh random bytes as hex.
AccessToken choose_access_token(bool development);

class BrowserAccess {
 public:
  // Open codes kept at most; issuing another forgets the oldest one.
  static constexpr std::size_t kMaxOpenCodes = 16;

  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `now`: the clock for the codes' lifetimes (tests pass their own).
  explicit BrowserAccess(std::string token, Clock now = std::chrono::steady_clock::now);

  // True when `authorization` is "Bearer " followed by exactly the token.
  bool accepts(std::string_view authorization) const;

  // A new single-use code (16 random bytes as hex).
  std::string issue_code();

  // Makes the open code `code` expire `lifetime` from now: for an address
  // that travels where others may read it (a command line).
  void limit_code(std::string_view code, std::chrono::seconds lifetime);

  // The token when `code` is an open code that has not expired, which is
  // then spent; else none.
  std::optional<std::string> redeem(std::string_view code);

 private:
  struct OpenCode {
    std::string code;
    std::optional<std::chrono::steady_clock::time_point> expires;
  };
  const std::string token_;
  const Clock now_;
  std::mutex lock_;
  std::vector<OpenCode> open_codes_;  // oldest first
};

// "http://127.0.0.1:PORT/#code=CODE".
std::string browser_open_url(int port, std::string_view code);

struct SessionRequest {
  std::string_view content_type;  // the Content-Type header ("" when absent)
  std::string_view origin;        // the Origin header ("" when absent)
  std::string_view body;
};

// An Origin header naming this server's own page: http:// and a host that
// passes the Host check for `port`.
bool is_own_origin(std::string_view origin, int port);

struct SessionAnswer {
  int status;
  std::string body;  // JSON text
};

// The answer to POST /v1/session on a server bound to `port`. The request
// must be JSON (a cross-site form cannot send that without a preflight, which
// the server never grants), it must carry the server's own Origin (browsers
// send one with every POST; a program without one is refused), and the body
// must be {"code": text}.
SessionAnswer exchange_session_code(BrowserAccess& access, const SessionRequest& request, int port);

// The outcome of POST /v1/session/open: the forwarding page's form
// (application/x-www-form-urlencoded, the one field "code"), a top-level
// navigation, so that neither the code nor the token is ever in an address.
// `token` is set only with status 200.
struct FormSessionAnswer {
  int status;
  std::optional<std::string> token;
};

// Spends the code like exchange_session_code, for a form posted from the
// forwarding page (a file page, whose Origin is "null") or from the server's
// own page. Every other Origin, a missing one and another content type are
// refused without spending the code.
FormSessionAnswer open_session_by_form(BrowserAccess& access, const SessionRequest& request, int port);

}  // namespace zf
