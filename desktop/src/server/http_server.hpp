#pragma once
// The loopback server's HTTP/1.1 connections, read and bounded here before
// any handler sees a request:
//   - a connection is refused when it is accepted, before anything is read,
//     unless the user who started this process owns its other end
//     (socket_owner.hpp); at most `max_connections` are open at once, and a
//     further one is answered 503 at once, without a thread;
//   - the request line and headers: at most `max_head_bytes` and
//     `max_headers` (431), complete within `head_time` of the connection (or,
//     on a kept connection, of the request's first byte) (408);
//   - `check_head` decides on the head alone, before any body is read: an
//     answer of its own, or the body's limit; a body beyond it, declared or
//     chunked and counted as it is decoded, is answered 413 and the
//     connection closed at the limit;
//   - a body must arrive at `min_body_rate` or faster after its first
//     `body_grace` (408, then closed);
//   - a kept connection with no next request for `idle_time` is closed;
//   - pipelined requests are answered one after the other, in order.
// Answers to the limits come from `limit_answer`. Each open connection has a
// thread of its own, on which `answer` runs.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/result.hpp"
#include "desktop/src/server/http_request.hpp"
#include "desktop/src/server/loopback_socket.hpp"

namespace zf {

struct HttpLimits {
  std::size_t max_head_bytes = 16 * 1024;
  std::size_t max_headers = 100;
  std::chrono::milliseconds head_time{10'000};
  std::chrono::milliseconds body_grace{1'000};
  std::size_t min_body_rate = 64 * 1024;  // bytes a second
  std::chrono::milliseconds idle_time{5'000};
  std::size_t max_connections = 64;
  // A peer that takes no part of an answer for this long is dropped.
  std::chrono::milliseconds send_time{10'000};
};

struct HttpAnswer {
  int status = 200;
  HttpHeaders headers;  // Content-Type among them; Content-Length is added
  std::string body;
  // When set, the body is written as chunks by this function instead, on the
  // request's thread; `write` returns false once the peer has gone. The
  // connection closes after it returns.
  std::function<void(const std::function<bool(std::string_view)>& write)> stream;
};

struct HttpRequest {
  HttpHead head;
  std::string body;  // decoded
  // True once the caller has closed its connection (asked while `answer`
  // runs; a pipelined next request does not count).
  std::function<bool()> caller_gone;
};

struct HeadVerdict {
  std::optional<HttpAnswer> refusal;  // answered instead, without the body
  std::size_t body_limit = 0;
};

struct HttpHandlers {
  std::function<HeadVerdict(const HttpHead& head)> check_head;
  std::function<HttpAnswer(HttpRequest request)> answer;
  // The answer for a limit's status: 400, 408, 413, 431, 503, 505.
  std::function<HttpAnswer(int status)> limit_answer;
  // Whether the connection's other end belongs to this user; tests replace it.
  std::function<bool(const TcpEndpoint& local, const TcpEndpoint& peer)> peer_allowed;
};

class HttpServer {
 public:
  HttpServer(HttpLimits limits, HttpHandlers handlers);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1:`port` (0: a free port); the bound port or the reason.
  Expected<int, std::string> bind(int port);
  // Serves until stop(); then closes every connection and returns once their
  // threads have ended. Requires bind().
  void run();
  // True while run() accepts connections.
  bool running() const;
  // From any thread; a stop() before run() makes run() return at once.
  void stop();

  // Connections open now (for tests).
  std::size_t open_connections() const;

  struct Impl;  // in http_server.cpp

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace zf
