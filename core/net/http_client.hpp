#pragma once
// The blocking HTTP client every outgoing request of the core goes through,
// built on libcurl. One process-wide shared client (with the discovered
// proxy) serves every request of the program.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/net/allow_list.hpp"
#include "core/net/curl_setup.hpp"
#include "core/net/proxy.hpp"
#include "core/net/url.hpp"
#include "core/util/result.hpp"

namespace zf::net {

// Sent, as the only User-Agent header, with every request.
inline constexpr std::string_view kUserAgent = "Zenfold/0.1 (local library manager)";
// Largest response body read as text; one byte more fails the read.
inline constexpr std::size_t kBodyLimit = 10'485'760;
inline constexpr long kMaxRedirects = 5;

struct HttpClientSettings {
  std::chrono::milliseconds connect_timeout{5000};
  // A request fails when no byte moves in either direction for this long;
  // none means it may wait forever.
  std::optional<std::chrono::milliseconds> stall_limit = std::chrono::milliseconds(10000);
  // A request (all its redirects included) fails when it has not ended after
  // this long, however slowly bytes keep arriving; none means no limit.
  std::optional<std::chrono::milliseconds> deadline = std::chrono::milliseconds(20000);
  // None means direct connections; proxy environment variables that libcurl
  // would read on its own are ignored either way.
  std::optional<ProxyAddress> proxy;
};

// The shared settings with the proxy of discover_proxy().
HttpClientSettings shared_client_settings();

// A point in time after which a caller wants no more waiting, for example the
// end of a command's time budget. Requests given one end at it at the latest.
using RequestDeadline = std::optional<std::chrono::steady_clock::time_point>;

struct HttpResponse {
  long status = 0;
  std::string body;  // raw bytes, at most kBodyLimit
};

// What ended a request, for callers that tell the user what to do about it.
enum class HttpFailureKind {
  Refused,      // a URL without a host, or a host not on the allow-list
  TimedOut,     // the caller's or the client's time limit, or a stalled transfer
  Unreachable,  // name resolution, connection, proxy or TLS handshake
  Status,       // a final status of 400 or above (fetch_text only)
  Other,        // too large, too many redirects, libcurl missing, ...
};

struct HttpFailure {
  HttpFailureKind kind = HttpFailureKind::Other;
  long status = 0;   // the final status, for Status
  std::string text;  // the readable text get() and fetch_text() fail with
};

// Safe to use from several threads at once. A request takes a libcurl handle
// that no other request uses meanwhile, so connections (which libcurl keeps
// per handle) are never touched by two threads; idle handles, with their open
// connections, are kept for later requests. Only the DNS cache and the TLS
// session cache are shared between handles, each behind its own lock.
class HttpClient {
 public:
  explicit HttpClient(HttpClientSettings settings);
  HttpClient(HttpClientSettings settings, CurlNetSettings net);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // GET with the User-Agent. Redirects are followed up to kMaxRedirects, each
  // target only when it is http(s) on an allowed host. Fails with a readable
  // text on a URL whose host is missing or not allowed, a transport error
  // (resolution, connection, TLS, time-out, stall, too many redirects) or a
  // body over kBodyLimit; any final status is a response. The request ends at
  // `until` at the latest, and within the settings' deadline.
  Expected<HttpResponse, std::string> get(std::string_view url, RequestDeadline until = std::nullopt) const;

  // As get(), with the kind of the failure beside its text.
  Expected<HttpResponse, HttpFailure> get_classified(std::string_view url, RequestDeadline until = std::nullopt) const;

  const HttpClientSettings& settings() const { return settings_; }

 private:
  struct Shared;
  HttpClientSettings settings_;
  CurlNetSettings net_;
  std::unique_ptr<Shared> shared_;
};

// The process-wide client, built on the first call: the first caller runs
// discover_proxy() and reads ZF_NET_CA_FILE / ZF_NET_CONNECT_TO; a thread that
// calls during the build waits for it. Never destroyed.
HttpClient& shared_http_client();

// GET `url` as text: a failure for any get() failure or a final status of 400
// or above; otherwise the body decoded as UTF-8 with invalid sequences
// replaced by U+FFFD (the declared character set is not used).
Expected<std::string, std::string> fetch_text(const HttpClient& client, std::string_view url,
                                              RequestDeadline until = std::nullopt);

// As fetch_text(), with the kind of the failure (Status for a final status of
// 400 or above) beside its text.
Expected<std::string, HttpFailure> fetch_text_classified(const HttpClient& client, std::string_view url,
                                                         RequestDeadline until = std::nullopt);

}  // namespace zf::net
