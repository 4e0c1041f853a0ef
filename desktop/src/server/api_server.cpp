#include "desktop/src/server/api_server.hpp"

#include <fmt/format.h>
#include <httplib.h>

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
constexpr const char* kPresencePath = "/v1/presence";
constexpr const char* kBeatPath = "/v1/presence/beat";
constexpr const char* kQuitPath = "/v1/quit";
// Threads beside the held presence requests, for the page's own requests.
constexpr std::size_t kRequestThreads = 8;
// Requests of network commands wait on their thread for the answer (at most
// the command budget). Only this many may wait at once, on threads of their
// own beside kRequestThreads, so that a stalled store host can never take
// the threads the page's files, the covers and the local commands need.
constexpr int kNetworkRequestThreads = 8;

constexpr std::string_view kCommandsPrefix = "/v1/commands/";

void send_error(httplib::Response& res, int status, std::string_view code, std::string_view detail) {
  res.status = status;
  res.set_content(api_error_body(code, detail), kJson);
}

// The paths the page posts to (page_routes.hpp).
bool is_post_route(std::string_view path) { return path.starts_with("/v1/commands/") || path.starts_with("/v1/shell/"); }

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

PageRequest app_request_of(const httplib::Request& req) {
  PageRequest request;
  request.method = req.method;
  request.path = req.path;
  const auto question = req.target.find('?');
  if (question != std::string::npos) request.query = req.target.substr(question + 1);
  for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
  request.body = req.body;
  return request;
}

// The connection of a request whose handler waits for a command: whether its
// caller has gone (closed the connection, as a page does when it gives up
// or goes away) can be asked while the handler runs. Once the handler has
// returned, the library closes the socket and its number may be another
// connection's: then the caller counts as gone (answered, or given up on).
class CallerConnection {
 public:
  explicit CallerConnection(std::uintptr_t socket) : socket_(socket) {}

  // For the request's handler, or none where the system cannot tell.
  static std::shared_ptr<CallerConnection> of(const httplib::Request& req) {
    const auto socket = connection_socket(req.local_port, req.remote_port);
    return socket ? std::make_shared<CallerConnection>(*socket) : nullptr;
  }

  bool gone() {
    std::lock_guard guard(lock_);
    return handled_ || peer_closed(socket_);
  }
  void handler_done() {
    std::lock_guard guard(lock_);
    handled_ = true;
  }

 private:
  std::mutex lock_;
  const std::uintptr_t socket_;
  bool handled_ = false;
};

// How often a waiting handler looks whether its caller is still there.
constexpr std::chrono::milliseconds kCallerCheck{200};

// The caller check of PageRequest::caller_gone, empty without a connection.
std::function<bool()> caller_gone_of(const std::shared_ptr<CallerConnection>& connection) {
  if (!connection) return {};
  return [connection] { return connection->gone(); };
}

// Waits for the answer of `answered`; none once the caller has gone, so that
// its handler (and its place among the waiting requests) is freed at once.
template <typename T>
std::optional<T> answer_while_caller_waits(std::future<T>& answered, const std::shared_ptr<CallerConnection>& connection) {
  if (connection) {
    while (answered.wait_for(kCallerCheck) == std::future_status::timeout) {
      if (connection->gone()) return std::nullopt;
    }
  }
  return answered.get();
}

// Marks the handler's end, however it returns.
struct HandlerEnd {
  std::shared_ptr<CallerConnection> connection;
  ~HandlerEnd() {
    if (connection) connection->handler_done();
  }
};

void write_response(httplib::Response& res, PageResponse response) {
  res.status = response.status;
  for (const auto& [name, value] : response.headers) res.set_header(name, value);
  if (response.status == 304) return;
  res.set_content(std::move(response.body), response.content_type);
}

}  // namespace

struct ApiServer::Impl {
  ApiServerOptions options;
  BrowserAccess access;
  httplib::Server server;
  int bound_port = 0;

  // The browser mode's second-start secret (an access object of its own, for
  // the same constant-time bearer check).
  std::optional<BrowserAccess> control;

  std::optional<BrowserModeRoutes> browser;

  // Requests of network commands waiting for their answer.
  std::atomic<int> network_requests{0};

  // The routes every host answers, with the same command lanes as in the
  // window. Declared last, so that its threads are joined before anything
  // they use goes away.
  PageRoutes routes;

  Impl(ApiServerOptions opts, std::optional<BrowserModeRoutes> browser_routes)
      : options(std::move(opts)),
        access(options.token),
        browser(std::move(browser_routes)),
        routes(routes_options(browser.has_value(), browser ? browser->installed : std::function<void()>())) {
    // Without it every keep-alive answer waits out the peer's delayed
    // acknowledgement, about 40 ms a request.
    server.set_tcp_nodelay(true);
    server.set_socket_options([](socket_t socket) { use_port_alone(static_cast<std::uintptr_t>(socket)); });
    server.set_payload_max_length(kRequestBodyLimit);
    std::size_t threads = kRequestThreads + kNetworkRequestThreads;
    if (browser) {
      control.emplace(browser->control_secret);
      // Every open page holds a thread with its presence request.
      threads += browser->presence->settings().max_pages;
    }
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // The browser mode's paths first: the routes match in the order given.
    if (browser) install_browser_routes();
    install_routes();
  }

  // The edge's own rules (loopback_edge.hpp); true when `res` refuses.
  static bool refused_at_edge(const httplib::Request& req, httplib::Response& res) {
    res.set_header(std::string(kResourcePolicyHeader), std::string(kResourcePolicy));
    // Another site must not learn which games the user has from which cover
    // pictures load.
    if (req.path.starts_with("/covers/") && made_by_another_site(req.get_header_value("Sec-Fetch-Site"))) {
      send_error(res, 403, "forbidden_site", "只接受本机页面的请求");
      return true;
    }
    return false;
  }

  void install_routes() {
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      // The HTTP library compresses an answer by itself whenever the client
      // accepts it, brotli at its slowest setting first: a large library
      // answer then takes a minute. Over loopback the plain answer is faster,
      // so the request's Accept-Encoding is dropped before anything is written.
      // (The library hands the handler its own, non-const request object.)
      const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
      if (!host_header_allowed(req.get_header_value("Host"), bound_port)) {
        send_error(res, 403, "forbidden_host", "只接受 127.0.0.1 或 localhost 的请求");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (refused_at_edge(req, res)) return httplib::Server::HandlerResponse::Handled;
      // The one path without a token: the page trades its one-time code here.
      if (req.path == kSessionPath) {
        if (req.method == "POST") return httplib::Server::HandlerResponse::Unhandled;
        send_error(res, 405, "method_not_allowed", "只支持 POST 请求");
        return httplib::Server::HandlerResponse::Handled;
      }
      // A second start of the browser mode, with the secret of its file.
      if (control && req.path == kBrowserPagePath) {
        if (!control->accepts(req.get_header_value("Authorization"))) {
          send_error(res, 401, "unauthorized", "凭据不对");
        } else if (req.method != "POST") {
          send_error(res, 405, "method_not_allowed", "只支持 POST 请求");
        } else {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        return httplib::Server::HandlerResponse::Handled;
      }
      if (req.path.starts_with("/v1/") && !access.accepts(req.get_header_value("Authorization"))) {
        send_error(res, 401, "unauthorized",
                   "访问令牌不对或缺失：请打开 zenfold serve 启动时打印的地址（每个地址只能用一次）。");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (is_post_route(req.path)) {
        if (req.method == "POST") return httplib::Server::HandlerResponse::Unhandled;
        send_error(res, 405, "method_not_allowed", "只支持 POST 请求");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (browser && (req.path == kQuitPath || req.path == kBeatPath)) {
        if (req.method == "POST") return httplib::Server::HandlerResponse::Unhandled;
        send_error(res, 405, "method_not_allowed", "只支持 POST 请求");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (req.method != "GET" && req.method != "HEAD") {
        send_error(res, 405, "method_not_allowed", "只支持 GET 请求");
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Post(kSessionPath, [this](const httplib::Request& req, httplib::Response& res) {
      if (req.body.size() > kSessionBodyLimit) {
        send_error(res, 413, "payload_too_large", "请求体太大");
        return;
      }
      const SessionAnswer answer = exchange_session_code(
          access, {req.get_header_value("Content-Type"), req.get_header_value("Origin"), req.body}, bound_port);
      res.status = answer.status;
      res.set_header("Cache-Control", "no-store");
      res.set_content(answer.body, kJson);
    });
    const auto app = [this](const httplib::Request& req, httplib::Response& res) { serve_app(req, res); };
    server.Post(R"(/v1/(commands|shell)/.*)", app);
    server.Get("/v1/update/progress", app);
    server.Get(R"(/v1/.*)", [this](const httplib::Request& req, httplib::Response& res) { serve_api(req, res); });
    server.Get(R"(.*)", app);
  }

  void install_browser_routes() {
    const BrowserModeRoutes& routes = *browser;
    server.Get(kPresencePath, [&routes](const httplib::Request&, httplib::Response& res) {
      auto visit = routes.presence->arrive();
      if (!visit) {
        send_error(res, 503, "too_many_pages", "打开的页面太多了，请先关掉一些");
        return;
      }
      res.set_header("Cache-Control", "no-store");
      res.set_header("X-Content-Type-Options", "nosniff");
      // The visit lives as long as the provider, that is, as long as the
      // request: it ends when a write fails because the page went away, or
      // when the presence is closed.
      auto held = std::make_shared<PagePresence::Visit>(std::move(*visit));
      res.set_chunked_content_provider(
          "text/plain; charset=utf-8",
          [&routes, held, first = true](std::size_t, httplib::DataSink& sink) mutable {
            if (std::exchange(first, false)) {
              constexpr std::string_view kGreeting = "{\"mode\":\"browser\"}\n";
              return sink.write(kGreeting.data(), kGreeting.size());
            }
            if (!routes.presence->wait_heartbeat()) return false;
            return sink.write("\n", 1);
          });
    });
    // A page's beat where the browser has no shared workers: answered at
    // once, so that no connection stays taken.
    server.Post(kBeatPath, [this, &routes](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Cache-Control", "no-store");
      if (!is_own_origin(req.get_header_value("Origin"), bound_port)) {
        send_error(res, 403, "forbidden_origin", "只接受本机页面的请求");
        return;
      }
      if (!routes.presence->beat()) {
        send_error(res, 503, "quitting", "禅叠馆正在退出");
        return;
      }
      res.set_content(R"({"mode":"browser"})", kJson);
    });
    server.Post(kQuitPath, [&routes](const httplib::Request&, httplib::Response& res) {
      res.status = 202;
      res.set_content(R"({"quitting":true})", kJson);
      routes.quit();
    });
    server.Post(std::string(kBrowserPagePath), [this, &routes](const httplib::Request&, httplib::Response& res) {
      auto opened = routes.open_page(browser_open_url(bound_port, access.issue_code()));
      if (!opened) {
        send_error(res, 502, "open_failed", opened.error());
        return;
      }
      res.set_content(R"({"opened":true})", kJson);
    });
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
  void serve_api(const httplib::Request& req, httplib::Response& res) {
    if (const auto gone = api_route_gone(req.path)) {
      send_error(res, 405, "method_not_allowed", fmt::format("只支持 POST {}{}", kCommandsPrefix, *gone));
      return;
    }
    auto call = api_call_for(req.path, req.params);
    if (!call) {
      send_error(res, 404, "not_found", fmt::format("没有这个接口：{}", req.path));
      return;
    }
    // The request's thread waits for the lane; the answer comes back through
    // the promise (shared, so the job never outlives what it uses).
    const auto slot = network_slot(call->command);
    if (!slot) {
      send_error(res, 503, "busy", kBusyDetail);
      return;
    }
    const HandlerEnd end{CallerConnection::of(req)};
    auto reply = std::make_shared<std::promise<std::optional<CommandReply>>>();
    auto answered = reply->get_future();
    routes.run_command(call->command, call->args, caller_gone_of(end.connection),
                       [reply](std::optional<CommandReply> answer) { reply->set_value(std::move(answer)); });
    const auto waited = answer_while_caller_waits(answered, end.connection);
    if (!waited) return send_error(res, 503, "caller_gone", "请求方已经离开");
    const std::optional<CommandReply>& outcome = *waited;
    if (!outcome) {
      send_error(res, 404, "not_found", command_not_found_text(call->command));
      return;
    }
    const ApiResponse response = api_response_of(*outcome);
    res.status = response.status;
    res.set_content(response.body, kJson);
  }

  // Everything the page asks for: commands, the page's files, covers.
  void serve_app(const httplib::Request& req, httplib::Response& res) {
    const std::string_view path = req.path;
    const auto slot = network_slot(path.starts_with(kCommandsPrefix) ? path.substr(kCommandsPrefix.size()) : "");
    if (!slot) {
      write_response(res, json_response(503, to_json_text(to_json(CommandError{"busy", kBusyDetail}))));
      return;
    }
    // Only commands wait long enough for their caller to leave.
    const HandlerEnd end{path.starts_with(kCommandsPrefix) ? CallerConnection::of(req) : nullptr};
    PageRequest request = app_request_of(req);
    request.caller_gone = caller_gone_of(end.connection);
    auto answer = std::make_shared<std::promise<PageResponse>>();
    auto answered = answer->get_future();
    routes.handle(std::move(request), [answer](PageResponse response) { answer->set_value(std::move(response)); });
    auto response = answer_while_caller_waits(answered, end.connection);
    if (!response) return send_error(res, 503, "caller_gone", "请求方已经离开");
    write_response(res, std::move(*response));
  }
};

ApiServer::ApiServer(ApiServerOptions options, std::optional<BrowserModeRoutes> browser)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(browser))) {}

ApiServer::~ApiServer() = default;

Expected<int, std::string> ApiServer::bind() {
  const int requested = impl_->options.port;
  int port = -1;
  if (requested == 0) {
    port = impl_->server.bind_to_any_port("127.0.0.1");
  } else if (impl_->server.bind_to_port("127.0.0.1", requested)) {
    port = requested;
  } else if (impl_->options.any_port_if_taken) {
    port = impl_->server.bind_to_any_port("127.0.0.1");
  }
  if (port <= 0) return make_unexpected(fmt::format("无法监听 127.0.0.1:{}", requested));
  impl_->bound_port = port;
  return port;
}

void ApiServer::run() { impl_->server.listen_after_bind(); }

bool ApiServer::running() const { return impl_->server.is_running(); }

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
