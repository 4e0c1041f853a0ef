#pragma once
// What the Windows window answers for a request of its page. The page lives on
// a fixed virtual host that never reaches the network: the web view hands
// every request for it to the window, which answers it through the route
// table every host shares (desktop/src/page_routes/page_routes.hpp). Plain C++, so
// the mapping from the web view's request to the response is tested on every
// system.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/src/page_routes/page_routes.hpp"

namespace zf {

// The page's origin in the Windows window. ".example" is reserved: the name
// can never belong to anybody's server.
inline constexpr std::string_view kVirtualHostName = "app.zenfold.example";
inline constexpr std::string_view kVirtualHostOrigin = "https://app.zenfold.example";

struct WebRequest {
  std::string method;  // "GET", "POST", ...
  std::string uri;     // the absolute URL the page asked for
  HttpHeaders headers;
  std::string body;
};

struct WebResponse {
  int status = 404;
  HttpHeaders headers;  // Content-Type among them
  std::string body;
};

// The path and query of `uri` ("/assets/x.js?v=1"), when `uri` is on
// `origin` (scheme and host compared without regard to ASCII case, no user
// information, no port unless the origin names it); none otherwise.
std::optional<std::string> target_on_origin(std::string_view uri, std::string_view origin);

// The header text the web view takes for a response: "Name: value" lines
// joined by CR LF. Line breaks inside a name or value are replaced by spaces.
std::string header_block(const HttpHeaders& headers);

// "OK", "Not Found", ... for the statuses the routes answer; "Unknown" for
// others.
std::string_view reason_phrase(int status);

// Answers the web view's requests for the page's origin through `routes`
// (PageRoutes::handle): a request for another origin is 404; every response
// carries the page's security policy.
class ResourceRouter {
 public:
  using Answer = std::function<void(WebResponse)>;
  using Routes = std::function<void(PageRequest request, PageResponder respond)>;

  ResourceRouter(std::string origin, std::string content_security_policy, Routes routes);

  // Calls `answer` exactly once, on this thread or on another.
  void handle(WebRequest request, Answer answer) const;

 private:
  std::string origin_;
  std::string policy_;
  Routes routes_;
};

}  // namespace zf
