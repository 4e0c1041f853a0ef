#pragma once
// What the Windows window answers for a request of its page. The page lives on
// a fixed virtual host that never reaches the network: the web view hands
// every request for it to the window, which answers with the page's files,
// the cover pictures or the program's routes. Plain C++, so the mapping from
// request to response is tested on every system.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zf {

// The page's origin in the Windows window. ".example" is reserved: the name
// can never belong to anybody's server.
inline constexpr std::string_view kVirtualHostName = "app.zenfold.example";
inline constexpr std::string_view kVirtualHostOrigin = "https://app.zenfold.example";

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct WebRequest {
  std::string method;  // "GET", "POST", ...
  std::string uri;     // the absolute URL the page asked for
  HeaderList headers;
  std::string body;
};

struct WebResponse {
  int status = 404;
  HeaderList headers;
  std::string body;
};

// The path and query of `uri` ("/assets/x.js?v=1"), when `uri` is on
// `origin` (scheme and host compared without regard to ASCII case, no user
// information, no port unless the origin names it); none otherwise.
std::optional<std::string> target_on_origin(std::string_view uri, std::string_view origin);

// The value of the first header called `name` (ASCII case ignored); empty
// when there is none.
std::string_view header_value(const HeaderList& headers, std::string_view name);

// The header text the web view takes for a response: "Name: value" lines
// joined by CR LF. Line breaks inside a name or value are replaced by spaces.
std::string header_block(const HeaderList& headers);

// "OK", "Not Found", ... for the statuses the window answers; "Unknown"
// for others.
std::string_view reason_phrase(int status);

// Answers requests for the page's origin. `routes` takes every request whose
// path begins with "/v1/" and answers it exactly once, from any thread;
// `run_cover` runs a job off the window's thread (the cover pictures are read
// from disk). The page's files are answered at once. Every response carries
// the page's security policy.
class ResourceRouter {
 public:
  using Answer = std::function<void(WebResponse)>;
  using Routes = std::function<void(WebRequest request, std::string target, Answer answer)>;
  using RunJob = std::function<void(std::function<void()>)>;

  ResourceRouter(std::string origin, std::string content_security_policy, Routes routes, RunJob run_cover);

  // Calls `answer` exactly once, on this thread or on another.
  void handle(WebRequest request, Answer answer) const;

 private:
  std::string origin_;
  std::string policy_;
  Routes routes_;
  RunJob run_cover_;
};

// The answer for a GET or HEAD of `path` (without query) among the page's
// files: 200 with the file's type, "no-cache" and "nosniff"; 404 for a file
// that is not there. HEAD answers the headers without the body.
WebResponse page_file_response(std::string_view method, std::string_view path);

}  // namespace zf
