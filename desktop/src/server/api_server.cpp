#include "desktop/src/server/api_server.hpp"

#include <fmt/format.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/util/memory.hpp"
#include "desktop/src/lib/command_lanes.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/system_opener.hpp"
#include "desktop/src/page/page_files.hpp"
#include "desktop/src/page_routes/page_routes.hpp"
#include "desktop/src/server/api_routes.hpp"
#include "desktop/src/server/browser_access.hpp"
#include "desktop/src/server/browser_instance.hpp"
#include "desktop/src/server/http_server.hpp"
#include "desktop/src/server/loopback_edge.hpp"
#include "desktop/src/server/page_presence.hpp"
#include "desktop/src/server/stop_request.hpp"
#include "desktop/src/server/system_file_dialog.hpp"

namespace zf {
namespace {

constexpr const char* kJson = "application/json";
// The session exchange's body is a few dozen bytes long.
constexpr std::size_t kSessionBodyLimit = 4096;
constexpr const char* kSessionPath = "/v1/session";
// The forwarding page's form trades its code here (browser_access.hpp).
constexpr const char* kSessionOpenPath = "/v1/session/open";
constexpr const char* kPresencePath = "/v1/presence";
constexpr const char* kBeatPath = "/v1/presence/beat";
constexpr const char* kQuitPath = "/v1/quit";
// Requests of network commands wait on their connection's thread for the
// answer (at most the command budget). Only this many may wait at once, so
// that a stalled store host can never take the connections the page's files,
// the covers and the local commands need.
constexpr int kNetworkRequestThreads = 8;

constexpr std::string_view kCommandsPrefix = "/v1/commands/";

constexpr const char* kNoSessionDetail =
    "这个页面属于正在运行的禅叠馆，但这个标签页没有连上它：打开页面的地址只能用一次。"
    "请重新启动禅叠馆，它会自己打开一个新的页面；这个标签页可以关掉。";

HttpAnswer error_answer(int status, std::string_view code, std::string_view detail) {
  return HttpAnswer{status, {{"Content-Type", kJson}}, api_error_body(code, detail), {}};
}

HttpAnswer json_answer(int status, std::string body) {
  return HttpAnswer{status, {{"Content-Type", kJson}, {"Cache-Control", "no-store"}}, std::move(body), {}};
}

// The paths the page posts to (page_routes.hpp).
bool is_post_route(std::string_view path) { return path.starts_with("/v1/commands/") || path.starts_with("/v1/shell/"); }

// A JSON string literal safe inside a script element.
std::string script_string(std::string_view text) {
  std::string out;
  for (const char c : to_json_text(Json(std::string(text)))) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

// The answer to the forwarding page's form: a small document whose one
// script puts the token into the tab's session storage (under
// kSessionTokenKey) and replaces itself with the page, so that
// the history keeps only addresses without a secret. Without a token (a
// refused or spent code) it only opens the page, which then explains that
// the tab has no session.
HttpAnswer session_open_answer(int status, const std::optional<std::string>& token) {
  const std::string nonce = random_secret(16);
  std::string script;
  if (token) script = "sessionStorage.setItem(" + script_string(kSessionTokenKey) + "," + script_string(*token) + ");";
  script += "location.replace(\"/\");";
  std::string body =
      "<!doctype html>\n<meta charset=\"utf-8\">\n<title>禅叠馆</title>\n<script nonce=\"" + nonce + "\">" + script +
      "</script>\n<p>正在打开禅叠馆… <a href=\"/\">禅叠馆</a></p>\n";
  return HttpAnswer{status,
                    {{"Content-Type", "text/html; charset=utf-8"},
                     {"Cache-Control", "no-store"},
                     {"Referrer-Policy", "no-referrer"},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Content-Security-Policy",
                      "default-src 'none'; script-src 'nonce-" + nonce +
                          "'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"}},
                    std::move(body),
                    {}};
}

PageRoutesOptions routes_options(bool browser_mode, std::function<void()> after_install) {
  PageRoutesOptions options;
  options.after_install = std::move(after_install);
  options.content_security_policy = served_page_policy();
  // The browser mode is the program on the user's desktop and updates
  // itself; a server started by hand with `zenfold serve` does not.
  options.updates = browser_mode;
  options.open_url = open_with_system_handler;
  // The browser mode lets the page choose export files in the system's own
  // dialog; `zenfold serve` may run where nobody sees one.
  if (browser_mode) options.file_dialog = choose_files_with_system_dialog;
  return options;
}

PageRequest app_request_of(HttpRequest& req) {
  PageRequest request;
  request.method = req.head.method;
  request.path = req.head.path;
  request.query = req.head.query;
  request.headers = req.head.headers;
  request.body = std::move(req.body);
  request.caller_gone = req.caller_gone;
  return request;
}

// How often a waiting handler looks whether its caller is still there.
constexpr std::chrono::milliseconds kCallerCheck{200};

// Waits for the answer of `answered`; none once the caller has gone, so that
// its handler (and its place among the waiting requests) is freed at once.
template <typename T>
std::optional<T> answer_while_caller_waits(std::future<T>& answered, const std::function<bool()>& caller_gone) {
  if (caller_gone) {
    while (answered.wait_for(kCallerCheck) == std::future_status::timeout) {
      if (caller_gone()) return std::nullopt;
    }
  }
  return answered.get();
}

HttpAnswer answer_of(PageResponse response) {
  HttpAnswer answer;
  answer.status = response.status;
  answer.headers = std::move(response.headers);
  if (response.status == 304) return answer;
  if (!response.content_type.empty()) answer.headers.emplace_back("Content-Type", response.content_type);
  answer.body = std::move(response.body);
  return answer;
}

// The answers of the connection's own limits (http_server.hpp). An
// over-large body gets the routes' own text (HOSTS.md), whatever its
// framing.
HttpAnswer limit_answer(int status) {
  switch (status) {
    case 413:
      return json_answer(413, to_json_text(Json("request body too large")));
    case 431:
      return error_answer(431, "headers_too_large", "请求头太大");
    case 408:
      return error_answer(408, "request_timeout", "请求没有及时送完");
    case 503:
      return error_answer(503, "too_many_connections", "同时打开的连接太多了，请稍后再试");
    case 505:
      return error_answer(505, "http_version", "只支持 HTTP/1.1");
    default:
      return error_answer(400, "bad_request", "请求的格式不对");
  }
}

HeadVerdict refuse(int status, std::string_view code, std::string_view detail) {
  return HeadVerdict{error_answer(status, code, detail), 0};
}

HeadVerdict take_body(std::size_t limit) { return HeadVerdict{std::nullopt, limit}; }

HeadVerdict post_only(const HttpHead& head, std::size_t limit) {
  if (head.method == "POST") return take_body(limit);
  return refuse(405, "method_not_allowed", "只支持 POST 请求");
}

}  // namespace

struct ApiServer::Impl {
  ApiServerOptions options;
  BrowserAccess access;
  int bound_port = 0;

  // The browser mode's second-start secret (an access object of its own, for
  // the same constant-time bearer check).
  std::optional<BrowserAccess> control;

  std::optional<BrowserModeRoutes> browser;

  // Requests of network commands waiting for their answer.
  std::atomic<int> network_requests{0};

  // The routes every host answers, with the same command lanes as in the
  // window.
  PageRoutes routes;

  // Declared last, so that its connections have ended before anything they
  // use goes away.
  HttpServer server;

  Impl(ApiServerOptions opts, std::optional<BrowserModeRoutes> browser_routes)
      : options(std::move(opts)),
        access(options.token),
        browser(std::move(browser_routes)),
        routes(routes_options(browser.has_value(), browser ? browser->installed : std::function<void()>())),
        server(options.limits, HttpHandlers{[this](const HttpHead& head) {
                                      HeadVerdict verdict = check_head(head);
                                      if (verdict.refusal) verdict.refusal = with_edge_headers(std::move(*verdict.refusal));
                                      return verdict;
                                    },
                                    [this](HttpRequest request) { return with_edge_headers(answer(std::move(request))); },
                                    [](int status) { return with_edge_headers(limit_answer(status)); },
                                    {}}) {
    if (browser) control.emplace(browser->control_secret);
  }

  static HttpAnswer with_edge_headers(HttpAnswer answer) {
    answer.headers.emplace_back(std::string(kResourcePolicyHeader), std::string(kResourcePolicy));
    return answer;
  }

  // Everything decided on the head alone, before any body is read: the Host
  // and token checks, the methods each path takes and the body's limit.
  HeadVerdict check_head(const HttpHead& head) {
    if (!host_header_allowed(header_value(head.headers, "Host"), bound_port)) {
      return refuse(403, "forbidden_host", "只接受 127.0.0.1 或 localhost 的请求");
    }
    // Another site must not learn which games the user has from which cover
    // pictures load, nor get at the user's screenshots.
    if ((head.path.starts_with("/covers/") || is_private_picture_path(head.path)) &&
        made_by_another_site(header_value(head.headers, "Sec-Fetch-Site"))) {
      return refuse(403, "forbidden_site", "只接受本机页面的请求");
    }
    // The two paths without a token: the page, or the forwarding page's form,
    // trades its one-time code here.
    if (head.path == kSessionPath || head.path == kSessionOpenPath) return post_only(head, kSessionBodyLimit);
    // A second start of the browser mode, with the secret of its file.
    if (control && head.path == kBrowserPagePath) {
      if (!control->accepts(header_value(head.headers, "Authorization"))) {
        return refuse(401, "unauthorized", "凭据不对");
      }
      return post_only(head, kSessionBodyLimit);
    }
    if (head.path.starts_with("/v1/") && !access.accepts(header_value(head.headers, "Authorization"))) {
      // The browser mode's tab without a session (opened by hand, or its
      // address already used) belongs to a user, not a developer.
      if (browser) return refuse(401, "no_session", kNoSessionDetail);
      return refuse(401, "unauthorized", "访问令牌不对或缺失");
    }
    if (is_post_route(head.path)) return post_only(head, kRequestBodyLimit);
    if (browser && (head.path == kQuitPath || head.path == kBeatPath)) return post_only(head, kSessionBodyLimit);
    if (const auto gone = api_route_gone(head.path)) {
      return refuse(405, "method_not_allowed", fmt::format("只支持 POST {}{}", kCommandsPrefix, *gone));
    }
    if (head.method != "GET" && head.method != "HEAD") return refuse(405, "method_not_allowed", "只支持 GET 请求");
    return take_body(kSessionBodyLimit);
  }

  HttpAnswer answer(HttpRequest request) {
    const std::string& path = request.head.path;
    const bool post = request.head.method == "POST";
    if (path == kSessionPath) {
      const SessionAnswer answer = exchange_session_code(
          access,
          {header_value(request.head.headers, "Content-Type"), header_value(request.head.headers, "Origin"),
           request.body},
          bound_port);
      return json_answer(answer.status, answer.body);
    }
    if (path == kSessionOpenPath) {
      const FormSessionAnswer answer = open_session_by_form(
          access,
          {header_value(request.head.headers, "Content-Type"), header_value(request.head.headers, "Origin"),
           request.body},
          bound_port);
      return session_open_answer(answer.status, answer.token);
    }
    if (browser) {
      if (path == kPresencePath && !post) return presence();
      if (path == kBeatPath) return beat(request);
      if (path == kQuitPath) {
        HttpAnswer answer = json_answer(202, R"({"quitting":true})");
        browser->quit();
        return answer;
      }
      if (path == kBrowserPagePath) {
        auto opened = browser->open_page(browser_open_url(bound_port, access.issue_code()));
        if (!opened) return error_answer(502, "open_failed", opened.error());
        return json_answer(200, R"({"opened":true})");
      }
    }
    if (post || path == "/v1/update/progress" || is_private_picture_path(path) || !path.starts_with("/v1/")) {
      return serve_app(request);
    }
    return serve_api(request);
  }

  HttpAnswer presence() {
    auto visit = browser->presence->arrive();
    if (!visit) return error_answer(503, "too_many_pages", "打开的页面太多了，请先关掉一些");
    HttpAnswer answer{200,
                      {{"Content-Type", "text/plain; charset=utf-8"},
                       {"Cache-Control", "no-store"},
                       {"X-Content-Type-Options", "nosniff"}},
                      {},
                      {}};
    // The visit lives as long as the answer is written: it ends when a write
    // fails because the page went away, or when the presence is closed.
    auto held = std::make_shared<PagePresence::Visit>(std::move(*visit));
    PagePresence* pages = browser->presence;
    answer.stream = [pages, held](const std::function<bool(std::string_view)>& write) {
      if (!write("{\"mode\":\"browser\"}\n")) return;
      while (pages->wait_heartbeat() && write("\n")) {
      }
    };
    return answer;
  }

  // A page's beat where the browser has no shared workers: answered at
  // once, so that no connection stays taken.
  HttpAnswer beat(const HttpRequest& request) {
    if (!is_own_origin(header_value(request.head.headers, "Origin"), bound_port)) {
      HttpAnswer answer = error_answer(403, "forbidden_origin", "只接受本机页面的请求");
      answer.headers.emplace_back("Cache-Control", "no-store");
      return answer;
    }
    if (!browser->presence->beat()) {
      HttpAnswer answer = error_answer(503, "quitting", "禅叠馆正在退出");
      answer.headers.emplace_back("Cache-Control", "no-store");
      return answer;
    }
    return json_answer(200, R"({"mode":"browser"})");
  }

  static constexpr const char* kBusyDetail = "同时等待网络的请求太多了，请稍后再试";

  // A place among the requests of network commands, held until it goes out
  // of scope; none when they are all taken. Other commands need none.
  std::optional<std::shared_ptr<void>> network_slot(std::string_view command) {
    if (lane_of(command) != CommandLane::Network) return std::shared_ptr<void>();
    if (network_requests.fetch_add(1) >= kNetworkRequestThreads) {
      --network_requests;
      return std::nullopt;
    }
    return std::shared_ptr<void>(nullptr, [this](void*) { --network_requests; });
  }

  // The older GET routes, kept for scripts: the same commands on the same
  // lanes, answered with {"error", "detail"} bodies.
  HttpAnswer serve_api(const HttpRequest& request) {
    const std::string& path = request.head.path;
    auto call = api_call_for(path, parse_query(request.head.query));
    if (!call) return error_answer(404, "not_found", fmt::format("没有这个接口：{}", path));
    // The request's thread waits for the lane; the answer comes back through
    // the promise (shared, so the job never outlives what it uses).
    const auto slot = network_slot(call->command);
    if (!slot) return error_answer(503, "busy", kBusyDetail);
    auto reply = std::make_shared<std::promise<std::optional<CommandReply>>>();
    auto answered = reply->get_future();
    routes.run_command(call->command, call->args, request.caller_gone,
                       [reply](std::optional<CommandReply> answer) { reply->set_value(std::move(answer)); });
    const auto waited = answer_while_caller_waits(answered, request.caller_gone);
    if (!waited) return error_answer(503, "caller_gone", "请求方已经离开");
    const std::optional<CommandReply>& outcome = *waited;
    if (!outcome) return error_answer(404, "not_found", command_not_found_text(call->command));
    const ApiResponse response = api_response_of(*outcome);
    return HttpAnswer{response.status, {{"Content-Type", kJson}}, response.body, {}};
  }

  // Everything the page asks for: commands, the page's files, covers.
  HttpAnswer serve_app(HttpRequest& request) {
    const std::string_view path = request.head.path;
    const bool command = path.starts_with(kCommandsPrefix);
    const auto slot = network_slot(command ? path.substr(kCommandsPrefix.size()) : "");
    if (!slot) return answer_of(json_response(503, to_json_text(to_json(CommandError{"busy", kBusyDetail}))));
    // Only commands wait long enough for their caller to leave.
    PageRequest app_request = app_request_of(request);
    if (!command) app_request.caller_gone = nullptr;
    const auto caller_gone = app_request.caller_gone;
    auto answer = std::make_shared<std::promise<PageResponse>>();
    auto answered = answer->get_future();
    routes.handle(std::move(app_request), [answer](PageResponse response) { answer->set_value(std::move(response)); });
    auto response = answer_while_caller_waits(answered, caller_gone);
    if (!response) return error_answer(503, "caller_gone", "请求方已经离开");
    return answer_of(std::move(*response));
  }
};

ApiServer::ApiServer(ApiServerOptions options, std::optional<BrowserModeRoutes> browser)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(browser))) {}

ApiServer::~ApiServer() = default;

Expected<int, std::string> ApiServer::bind() {
  const int requested = impl_->options.port;
  auto port = impl_->server.bind(requested);
  if (!port && requested != 0 && impl_->options.any_port_if_taken) port = impl_->server.bind(0);
  if (!port) return make_unexpected(fmt::format("无法监听 127.0.0.1:{}", requested));
  impl_->bound_port = *port;
  return *port;
}

void ApiServer::run() { impl_->server.run(); }

bool ApiServer::running() const { return impl_->server.running(); }

void ApiServer::stop() { impl_->server.stop(); }

std::string ApiServer::open_url() { return browser_open_url(impl_->bound_port, impl_->access.issue_code()); }

void ApiServer::limit_code(std::string_view code, std::chrono::seconds lifetime) {
  impl_->access.limit_code(code, lifetime);
}

int run_serve(int argc, char** argv) {
  ApiServerOptions options;
  options.port = 8787;
  bool development = false;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    if (arg == "--dev") {
      development = true;
      continue;
    }
    if (arg == "--port" && i + 1 < argc) {
      value = argv[++i];
    } else if (arg.starts_with("--port=")) {
      value = arg.substr(7);
    } else {
      std::fprintf(stderr, "usage: zenfold serve [--port N] [--dev]\n");
      return 64;
    }
    int port = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
    if (error != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
      std::fprintf(stderr, "zenfold serve: invalid port %.*s\n", static_cast<int>(value.size()), value.data());
      return 64;
    }
    options.port = port;
  }
  const AccessToken token = choose_access_token(development);
  options.token = token.value;

  // Made before the server's threads start (see StopRequestWatch).
  StopRequestWatch stop_requests;

  ApiServer server(options);
  auto port = server.bind();
  if (!port) {
    std::fprintf(stderr, "zenfold serve: %s\n", port.error().c_str());
    return 1;
  }
  // The token itself is never printed: the address carries a one-time code.
  std::fprintf(stderr, "zenfold serve: listening on 127.0.0.1:%d\n", *port);
  if (token.source == AccessTokenSource::Environment) {
    std::fputs("zenfold serve: access token taken from ZF_CORE_TOKEN\n", stderr);
  } else if (token.source == AccessTokenSource::Development) {
    std::fputs("zenfold serve: development mode, the fixed development token is accepted\n", stderr);
  }
  std::fprintf(stderr, "zenfold serve: open %s (the address works once)\n", server.open_url().c_str());
  std::fflush(stderr);

  stop_requests.start([&server] { server.stop(); });
  server.run();
  stop_requests.finish();
  return 0;
}

}  // namespace zf
