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
// never reaches a server, a log or a Referer header.
//
// Use from any server that hands the page to a browser:
//     BrowserAccess access(choose_access_token(development).value);
//     print or open browser_open_url(port, access.issue_code());
//     "/v1/" requests:   access.accepts(Authorization header)
//     POST /v1/session:  exchange_session_code(access, request, port)
// Everything here is thread-safe.
#include <cstddef>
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

  explicit BrowserAccess(std::string token);

  // True when `authorization` is "Bearer " followed by exactly the token.
  bool accepts(std::string_view authorization) const;

  // A new single-use code (16 random bytes as hex).
  std::string issue_code();

  // The token when `code` is an open code, which is then spent; else none.
  std::optional<std::string> redeem(std::string_view code);

 private:
  const std::string token_;
  std::mutex lock_;
  std::vector<std::string> open_codes_;  // oldest first
};

// "http://127.0.0.1:PORT/#code=CODE".
std::string browser_open_url(int port, std::string_view code);

struct SessionRequest {
  std::string_view content_type;  // the Content-Type header ("" when absent)
  std::string_view origin;        // the Origin header ("" when absent)
  std::string_view body;
};

struct SessionAnswer {
  int status;
  std::string body;  // JSON text
};

// The answer to POST /v1/session on a server bound to `port`. The request
// must be JSON (a cross-site form cannot send that without a preflight, which
// the server never grants), an Origin header, when sent, must be the server's
// own, and the body must be {"code": text}.
SessionAnswer exchange_session_code(BrowserAccess& access, const SessionRequest& request, int port);

}  // namespace zf
