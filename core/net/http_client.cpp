#include "core/net/http_client.hpp"

#include <fmt/format.h>

#include <array>
#include <mutex>
#include <vector>

#include "core/net/curl_api.hpp"
#include "core/util/utf8.hpp"

namespace zf::net {
namespace {

void global_init_once() {
  static std::once_flag flag;
  std::call_once(flag, [] { curl().global_init(CURL_GLOBAL_DEFAULT); });
}

struct BodySink {
  std::string body;
  bool over_limit = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t bytes = size * count;
  if (sink->body.size() + bytes > kBodyLimit) {
    sink->over_limit = true;
    return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
  }
  sink->body.append(data, bytes);
  return bytes;
}

curl_proxytype curl_proxy_type(ProxyKind kind) {
  switch (kind) {
    case ProxyKind::kSocks4: return CURLPROXY_SOCKS4;
    case ProxyKind::kSocks4a: return CURLPROXY_SOCKS4A;
    case ProxyKind::kSocks5: return CURLPROXY_SOCKS5;
    case ProxyKind::kSocks5Hostname: return CURLPROXY_SOCKS5_HOSTNAME;
    case ProxyKind::kHttp: break;
  }
  return CURLPROXY_HTTP;
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Idle handles a client keeps; one per worker thread of the widest fan-out.
constexpr std::size_t kIdleHandles = 8;

using Clock = std::chrono::steady_clock;

// The earlier of the request's own deadline and the caller's.
std::optional<Clock::time_point> request_end(const HttpClientSettings& settings, RequestDeadline until) {
  std::optional<Clock::time_point> end = until;
  if (settings.deadline) {
    const auto own = Clock::now() + *settings.deadline;
    if (!end || own < *end) end = own;
  }
  return end;
}

HttpFailure failure(HttpFailureKind kind, std::string text) { return HttpFailure{kind, 0, std::move(text)}; }

// The URL's host must be on the allow-list; the text names what was refused.
Expected<void, HttpFailure> check_allowed(std::string_view url) {
  const auto host = host_of_url(url);
  if (!host) return make_unexpected(failure(HttpFailureKind::Refused, fmt::format("URL 无法解析：{}", url)));
  if (!is_host_allowed(*host)) {
    return make_unexpected(failure(HttpFailureKind::Refused, fmt::format("host 不在白名单里：{}", *host)));
  }
  return {};
}

// The kind of a transfer that libcurl ended with `code`.
HttpFailureKind kind_of(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailureKind::TimedOut;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return HttpFailureKind::Unreachable;
    default:
      return HttpFailureKind::Other;
  }
}

}  // namespace

// The state all requests of one client share. libcurl keeps open connections
// in the easy handle (a handle without a share has a connection cache of its
// own), so handles are lent to one request at a time and taken back with
// their connections. The share holds only the DNS cache and the TLS session
// cache; libcurl calls back into these locks around every access. Its shared
// connection cache is not used: in the libcurl versions we run on, it is not
// safe when transfers on several threads use it at once.
struct HttpClient::Shared {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  std::mutex idle_lock;
  std::vector<CURL*> idle;  // guarded by idle_lock

  Shared() {
    share = curl().share_init();
    curl().share_setopt(share, CURLSHOPT_LOCKFUNC, &Shared::lock);
    curl().share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
    curl().share_setopt(share, CURLSHOPT_USERDATA, this);
    curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  ~Shared() {
    for (CURL* handle : idle) curl().easy_cleanup(handle);
    curl().share_cleanup(share);
  }

  // A handle for one request with libcurl's default options, or null when
  // none can be made.
  CURL* take() {
    {
      std::lock_guard guard(idle_lock);
      if (!idle.empty()) {
        CURL* handle = idle.back();
        idle.pop_back();
        return handle;
      }
    }
    return curl().easy_init();
  }

  // Takes a handle back after its request. Its options are reset at once, so
  // it keeps no pointer into the finished request (error text, body sink);
  // its open connections, DNS entries and TLS sessions stay.
  void give_back(CURL* handle) {
    curl().easy_reset(handle);
    {
      std::lock_guard guard(idle_lock);
      if (idle.size() < kIdleHandles) {
        idle.push_back(handle);
        return;
      }
    }
    curl().easy_cleanup(handle);
  }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Shared*>(user)->locks.at(static_cast<std::size_t>(data)).lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<Shared*>(user)->locks.at(static_cast<std::size_t>(data)).unlock();
  }
};

HttpClientSettings shared_client_settings() {
  HttpClientSettings settings;
  settings.proxy = discover_proxy();
  return settings;
}

HttpClient::HttpClient(HttpClientSettings settings) : HttpClient(std::move(settings), CurlNetSettings::from_environment()) {}

HttpClient::HttpClient(HttpClientSettings settings, CurlNetSettings net)
    : settings_(std::move(settings)), net_(std::move(net)) {
  // Without libcurl the client is made all the same; its requests fail.
  if (!curl_ready()) return;
  global_init_once();
  shared_ = std::make_unique<Shared>();
}

HttpClient::~HttpClient() = default;

Expected<HttpResponse, std::string> HttpClient::get(std::string_view url, RequestDeadline until) const {
  auto response = get_classified(url, until);
  if (!response) return make_unexpected(std::move(response.error().text));
  return std::move(*response);
}

Expected<HttpResponse, HttpFailure> HttpClient::get_classified(std::string_view url, RequestDeadline until) const {
  const auto end = request_end(settings_, until);
  std::string current(url);
  for (long redirects = 0;; ++redirects) {
    if (auto allowed = check_allowed(current); !allowed) return make_unexpected(std::move(allowed.error()));
    if (!shared_) {
      return make_unexpected(failure(HttpFailureKind::Other, fmt::format("GET {} 失败：{}", current, curl_ready().error())));
    }
    long remaining_ms = 0;
    if (end) {
      remaining_ms = static_cast<long>(std::chrono::ceil<std::chrono::milliseconds>(*end - Clock::now()).count());
      if (remaining_ms <= 0) {
        return make_unexpected(failure(HttpFailureKind::TimedOut, fmt::format("GET {} 失败：超过时限", current)));
      }
    }

    auto release = [this](CURL* handle) { shared_->give_back(handle); };
    std::unique_ptr<CURL, decltype(release)> handle(shared_->take(), release);
    if (!handle) return make_unexpected(failure(HttpFailureKind::Other, "无法创建 HTTP 请求"));
    CURL* easy = handle.get();
    std::array<char, CURL_ERROR_SIZE> error_text{};
    BodySink sink;

    curl().easy_setopt(easy, CURLOPT_SHARE, shared_->share);
    curl().easy_setopt(easy, CURLOPT_URL, current.c_str());
    curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text.data());
    curl().easy_setopt(easy, CURLOPT_USERAGENT, std::string(kUserAgent).c_str());
    // Redirects are followed below, one hop at a time, so that every target
    // passes the allow-list before it is contacted.
    curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl().easy_setopt(easy, CURLOPT_MAXCONNECTS, 100L);
    curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connect_timeout.count()));
    // The overall limit; libcurl also ends the connection phase by it.
    if (end) curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, remaining_ms);
    // libcurl has no time-out per read or write. Its low-speed check stands in
    // for both: a transfer that moves less than one byte per second, averaged
    // over the stall limit, in either direction is aborted. In practice that
    // means no byte at all for the whole limit.
    if (settings_.stall_limit) {
      curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                       static_cast<long>(std::chrono::ceil<std::chrono::seconds>(*settings_.stall_limit).count()));
    }
    curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kBodyLimit));
    curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &write_body);
    curl().easy_setopt(easy, CURLOPT_WRITEDATA, &sink);

    const std::string proxy_host = settings_.proxy ? settings_.proxy->host : std::string();
    // An empty proxy text turns libcurl's own reading of the proxy variables
    // off; an empty no-proxy list makes it ignore NO_PROXY as well.
    curl().easy_setopt(easy, CURLOPT_PROXY, proxy_host.c_str());
    curl().easy_setopt(easy, CURLOPT_NOPROXY, "");
    if (settings_.proxy) {
      curl().easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(curl_proxy_type(settings_.proxy->kind)));
      curl().easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(settings_.proxy->port));
      if (settings_.proxy->user && settings_.proxy->password) {
        curl().easy_setopt(easy, CURLOPT_PROXYUSERNAME, settings_.proxy->user->c_str());
        curl().easy_setopt(easy, CURLOPT_PROXYPASSWORD, settings_.proxy->password->c_str());
      }
    }
    if (const CURLcode code = net_.apply(easy); code != CURLE_OK) {
      return make_unexpected(failure(HttpFailureKind::Other, fmt::format("GET {} 失败：{}", current, curl().easy_strerror(code))));
    }

    const CURLcode code = curl().easy_perform(easy);
    if (sink.over_limit || code == CURLE_FILESIZE_EXCEEDED) {
      return make_unexpected(
          failure(HttpFailureKind::Other, fmt::format("GET {} 失败：响应超过 {} 字节", current, kBodyLimit)));
    }
    if (code != CURLE_OK) {
      const std::string_view detail = error_text[0] != '\0' ? error_text.data() : curl().easy_strerror(code);
      return make_unexpected(failure(kind_of(code), fmt::format("GET {} 失败：{}", current, detail)));
    }
    long status = 0;
    curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    curl().easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (!is_redirect(status) || location == nullptr) return HttpResponse{status, std::move(sink.body)};
    if (redirects >= kMaxRedirects) {
      return make_unexpected(failure(HttpFailureKind::Other, fmt::format("GET {} 失败：重定向超过 {} 次", url, kMaxRedirects)));
    }
    current = location;
  }
}

HttpClient& shared_http_client() {
  // Built once on first use (a static local's initialisation is guarded, so
  // concurrent first callers wait) and deliberately never destroyed, so no
  // request can race its teardown at exit.
  static HttpClient* const client = new HttpClient(shared_client_settings());
  return *client;
}

Expected<std::string, std::string> fetch_text(const HttpClient& client, std::string_view url, RequestDeadline until) {
  auto text = fetch_text_classified(client, url, until);
  if (!text) return make_unexpected(std::move(text.error().text));
  return std::move(*text);
}

Expected<std::string, HttpFailure> fetch_text_classified(const HttpClient& client, std::string_view url,
                                                         RequestDeadline until) {
  auto response = client.get_classified(url, until);
  if (!response) return make_unexpected(std::move(response.error()));
  if (response->status >= 400) {
    return make_unexpected(
        HttpFailure{HttpFailureKind::Status, response->status, fmt::format("GET {} 失败：HTTP {}", url, response->status)});
  }
  return utf8_lossy(response->body);
}

}  // namespace zf::net
