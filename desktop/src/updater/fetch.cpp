#include "desktop/src/updater/fetch.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "core/net/curl_api.hpp"
#include "core/net/curl_setup.hpp"
#include "core/net/http_client.hpp"

namespace zf::updater {
namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { net::curl().easy_cleanup(handle); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { net::curl().url_cleanup(url); }
};

// State shared between https_get and write_body for one request. The handle is included so that
// the callback can query the response while it is still arriving.
struct Transfer {
  CURL* handle = nullptr;
  std::size_t limit = 0;
  const BodyChunkSink* on_chunk = nullptr;
  std::string body;
  bool too_large = false;
  long error_status = 0;
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  long status = 0;
  net::curl().easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    // An error page is not the body we asked for: stop reading it.
    transfer.error_status = status;
    // Returning less than was offered makes libcurl abort with a write error; error_status tells
    // https_get the real cause.
    return 0;
  }
  // The body never grows past the limit, so the subtraction cannot wrap, whereas adding the sizes
  // might. With a limit of 10 and 8 bytes held, a piece of 3 exceeds the remaining 2 and is
  // refused whole.
  if (length > transfer.limit - transfer.body.size()) {
    transfer.too_large = true;
    return 0;
  }
  transfer.body.append(data, length);
  // Two checks: the pointer may be null, and the default sink is an empty std::function, which
  // would throw if called.
  if (transfer.on_chunk && *transfer.on_chunk) {
    // libcurl reports -1 when the length is unknown; the sink then gets an empty optional, not a
    // huge unsigned number.
    curl_off_t announced = -1;
    net::curl().easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    std::optional<std::uint64_t> content_length;
    if (announced >= 0) content_length = static_cast<std::uint64_t>(announced);
    (*transfer.on_chunk)(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data), length),
                         content_length);
  }
  return length;
}

// libcurl's global set-up is not safe to race with other threads' first use;
// doing it once here keeps update tasks from racing the UI thread's requests.
void global_init_once() {
  static std::once_flag flag;
  std::call_once(flag, [] { net::curl().global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_unreachable(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    // The stall limit ends with this code too, so a download that stops half-way also counts as
    // unreachable.
    case CURLE_OPERATION_TIMEDOUT:
      return true;
    default:
      return false;
  }
}

}  // namespace

Expected<void, std::string> check_url_syntax(const std::string& url) {
  if (auto ready = net::curl_ready(); !ready) return make_unexpected(ready.error());
  std::unique_ptr<CURLU, UrlDeleter> parsed(net::curl().url());
  if (!parsed) return make_unexpected(std::string("out of memory"));
  const CURLUcode code = net::curl().url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
  if (code != CURLUE_OK) return make_unexpected(std::string(net::curl().url_strerror(code)));
  return {};
}

Expected<std::string, FetchError> https_get(const std::string& url, std::size_t body_limit,
                                            const BodyChunkSink& on_chunk) {
  if (auto ready = net::curl_ready(); !ready) {
    return make_unexpected(FetchError{FetchFailure::Transfer, 0, ready.error(), ready.error()});
  }
  global_init_once();
  // Reads ZF_NET_CA_FILE and ZF_NET_CONNECT_TO; it must outlive the transfer.
  const auto net_settings = net::CurlNetSettings::from_environment();
  std::unique_ptr<CURL, EasyDeleter> handle(net::curl().easy_init());
  if (!handle) return make_unexpected(FetchError{FetchFailure::Transfer, 0, "cannot create a libcurl handle", "out of memory"});
  CURL* easy = handle.get();
  Transfer transfer{easy, body_limit, &on_chunk, {}, false, 0};
  char error_text[CURL_ERROR_SIZE] = {};
  const std::string user_agent(net::kUserAgent);

  net::curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
  net::curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  net::curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  net::curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  net::curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  net::curl().easy_setopt(easy, CURLOPT_MAXREDIRS, net::kMaxRedirects);
  net::curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  net::curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text);
  net::curl().easy_setopt(easy, CURLOPT_USERAGENT, user_agent.c_str());
  net::curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
  net::curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  net::curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
  net::curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &write_body);
  net::curl().easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  if (const CURLcode code = net_settings.apply(easy); code != CURLE_OK) {
    return make_unexpected(FetchError{FetchFailure::Transfer, 0, net::curl().easy_strerror(code), net::curl().easy_strerror(code)});
  }

  const CURLcode code = net::curl().easy_perform(easy);
  if (transfer.too_large) return make_unexpected(FetchError{FetchFailure::TooLarge, 0, "response too large", "response too large"});
  long status = transfer.error_status;
  if (status == 0 && code == CURLE_OK) net::curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    return make_unexpected(FetchError{FetchFailure::Status, status, "HTTP status " + std::to_string(status),
                                      "HTTP status " + std::to_string(status)});
  }
  if (code != CURLE_OK) {
    const std::string text = error_text[0] ? error_text : net::curl().easy_strerror(code);
    return make_unexpected(FetchError{is_unreachable(code) ? FetchFailure::Unreachable : FetchFailure::Transfer, 0,
                                      text, net::curl().easy_strerror(code)});
  }
  return std::move(transfer.body);
}

}  // namespace zf::updater
