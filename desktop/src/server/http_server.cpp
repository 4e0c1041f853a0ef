#include "desktop/src/server/http_server.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "core/util/utf8.hpp"
#include "desktop/src/server/loopback_edge.hpp"
#include "desktop/src/server/loopback_socket.hpp"
#include "desktop/src/server/socket_owner.hpp"

namespace zf {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes taken from a socket at a time.
constexpr std::size_t kReadSize = 64 * 1024;
// How often the accepting thread looks whether it should stop.
constexpr std::chrono::milliseconds kAcceptWait{100};
// After a refusal the rest of what the peer sends is read for a while and
// dropped, so that closing does not reset the connection before the peer has
// read the answer.
constexpr std::chrono::milliseconds kLingerTime{1'000};
constexpr std::size_t kLingerBytes = 1u << 20;

std::string_view header_of(const HttpHead& head, std::string_view name) { return header_value(head.headers, name); }

bool wants_keep_alive(const HttpHead& head) {
  const std::string_view connection = header_of(head, "Connection");
  if (head.minor_version == 0) return ascii_iequals(connection, "keep-alive");
  return !ascii_iequals(connection, "close");
}

bool has_body(int status) { return status >= 200 && status != 204 && status != 304; }

// Whether the caller of a request has gone, asked while its answer is being
// made. Once the answer is written the socket may be closed and its number
// reused, so from then on the caller counts as gone.
class CallerState {
 public:
  explicit CallerState(SocketHandle socket) : socket_(socket) {}
  bool gone() {
    std::lock_guard guard(lock_);
    return answered_ || peer_closed(socket_);
  }
  void answered() {
    std::lock_guard guard(lock_);
    answered_ = true;
  }

 private:
  std::mutex lock_;
  const SocketHandle socket_;
  bool answered_ = false;
};

}  // namespace

struct HttpServer::Impl {
  HttpLimits limits;
  HttpHandlers handlers;
  std::optional<ListeningSocket> listener;
  std::atomic<bool> stopping{false};
  std::atomic<bool> accepting{false};

  mutable std::mutex lock;
  std::condition_variable connection_ended;
  std::set<SocketHandle> open;  // the sockets of the connections' threads

  Impl(HttpLimits l, HttpHandlers h) : limits(l), handlers(std::move(h)) {
    if (!handlers.peer_allowed) handlers.peer_allowed = peer_is_this_user;
  }

  std::string answer_head(const HttpAnswer& answer, bool keep_alive) const {
    std::string head = status_line(answer.status);
    for (const auto& [name, value] : answer.headers) head += fmt::format("{}: {}\r\n", name, value);
    if (answer.stream) {
      head += "Transfer-Encoding: chunked\r\n";
    } else if (has_body(answer.status)) {
      head += fmt::format("Content-Length: {}\r\n", answer.body.size());
    }
    if (!keep_alive) head += "Connection: close\r\n";
    head += "\r\n";
    return head;
  }

  // The answer to a connection beyond the limit, written without a thread
  // of its own: it fits the fresh socket's send buffer.
  void refuse_at_once(SocketHandle socket) const {
    const HttpAnswer answer = handlers.limit_answer(503);
    send_all(socket, answer_head(answer, false) + answer.body);
    shut_down_sending(socket);
    close_socket(socket);
  }

  void serve_connection(SocketHandle socket, Clock::time_point accepted);
};

namespace {

class Connection {
 public:
  Connection(HttpServer::Impl& server, SocketHandle socket, Clock::time_point accepted)
      : server_(server), limits_(server.limits), socket_(socket), request_start_(accepted) {}

  void serve() {
    for (bool first = true;; first = false) {
      if (!first && !await_next_request()) return;
      const auto head_end = read_head();
      if (!head_end) return;
      auto head = parse_request_head(std::string_view(buffer_).substr(0, *head_end), limits_.max_headers);
      if (!head) return refuse(head.error());
      const auto frame = body_frame_of(*head);
      if (!frame) return refuse(frame.error());
      buffer_.erase(0, *head_end + 4);
      const bool keep_alive = wants_keep_alive(*head);

      HeadVerdict verdict = server_.handlers.check_head(*head);
      if (verdict.refusal) {
        // The body was not read: the connection cannot carry another request.
        const bool keep = keep_alive && frame->framing == BodyFraming::None;
        if (!write(*verdict.refusal, head->method == "HEAD", keep)) return;
        if (!keep) return linger();
        continue;
      }
      if (frame->framing == BodyFraming::Length && frame->length > verdict.body_limit) return refuse(413);
      if (frame->framing != BodyFraming::None && ascii_iequals(header_value(head->headers, "Expect"), "100-continue")) {
        if (!send_all(socket_, status_line(100) + "\r\n")) return;
      }
      HttpRequest request;
      const int body_status = read_body(*frame, verdict.body_limit, request.body);
      if (body_status == 0) return;
      if (body_status != 200) return refuse(body_status);

      const bool head_only = head->method == "HEAD";
      request.head = std::move(*head);
      auto caller = std::make_shared<CallerState>(socket_);
      request.caller_gone = [caller] { return caller->gone(); };
      HttpAnswer answer = server_.handlers.answer(std::move(request));
      const bool keep = keep_alive && !answer.stream;
      const bool written = write(answer, head_only, keep);
      caller->answered();
      if (!written || !keep) return;
    }
  }

 private:
  enum class Read { More, End, TimedOut };

  // Reads what has arrived into the buffer, waiting until `deadline` at most.
  Read read_more(Clock::time_point deadline, std::string& into) {
    for (;;) {
      const auto now = Clock::now();
      if (now >= deadline) return Read::TimedOut;
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
      const SocketWait ready = wait_readable(socket_, wait);
      if (ready == SocketWait::TimedOut) continue;
      if (ready == SocketWait::Failed) return Read::End;
      char chunk[kReadSize];
      const std::ptrdiff_t count = receive_some(socket_, chunk, sizeof chunk);
      if (count <= 0) return Read::End;
      into.append(chunk, static_cast<std::size_t>(count));
      return Read::More;
    }
  }

  // Waits for the first byte of a kept connection's next request.
  bool await_next_request() {
    if (buffer_.empty() && read_more(Clock::now() + limits_.idle_time, buffer_) != Read::More) return false;
    request_start_ = Clock::now();
    return true;
  }

  // The offset of the empty line that ends the head in the buffer, reading
  // until it is there; none when the connection ended (answered first where
  // a limit did it).
  std::optional<std::size_t> read_head() {
    std::size_t scanned = 0;
    for (;;) {
      const auto end = buffer_.find("\r\n\r\n", scanned);
      if (end != std::string::npos) {
        if (end + 4 > limits_.max_head_bytes) break;
        return end;
      }
      if (buffer_.size() > limits_.max_head_bytes) break;
      scanned = buffer_.size() < 3 ? 0 : buffer_.size() - 3;
      const Read read = read_more(request_start_ + limits_.head_time, buffer_);
      if (read == Read::End) return std::nullopt;
      if (read == Read::TimedOut) {
        refuse(408);
        return std::nullopt;
      }
    }
    refuse(431);
    return std::nullopt;
  }

  // Reads the body into `body`: 200 when complete, 0 when the connection
  // ended, else the status to refuse it with.
  int read_body(const BodyFrame& frame, std::size_t limit, std::string& body) {
    if (frame.framing == BodyFraming::None) return 200;
    const auto body_start = Clock::now();
    std::uint64_t received = 0;
    // The latest time the next byte may arrive at the lowest rate allowed.
    const auto deadline = [&] {
      return body_start + limits_.body_grace +
             std::chrono::milliseconds(received * 1000 / std::max<std::size_t>(1, limits_.min_body_rate));
    };
    ChunkedDecoder chunks(limit);
    for (;;) {
      if (frame.framing == BodyFraming::Length) {
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(frame.length - body.size(), buffer_.size()));
        body.append(buffer_, 0, take);
        buffer_.erase(0, take);
        received += take;
        if (body.size() == frame.length) return 200;
      } else {
        std::size_t used = 0;
        const auto state = chunks.feed(buffer_, body, used);
        buffer_.erase(0, used);
        received += used;
        if (state == ChunkedDecoder::State::Done) return 200;
        if (state == ChunkedDecoder::State::TooLarge) return 413;
        if (state == ChunkedDecoder::State::Malformed) return 400;
      }
      const Read read = read_more(deadline(), buffer_);
      if (read == Read::End) return 0;
      if (read == Read::TimedOut) return 408;
    }
  }

  bool write(const HttpAnswer& answer, bool head_only, bool keep_alive) {
    if (!send_all(socket_, server_.answer_head(answer, keep_alive))) return false;
    if (head_only) return true;
    if (answer.stream) {
      bool alive = true;
      answer.stream([this, &alive](std::string_view data) {
        if (data.empty()) return alive;
        alive = alive && send_all(socket_, fmt::format("{:x}\r\n", data.size())) && send_all(socket_, data) &&
                send_all(socket_, "\r\n");
        return alive;
      });
      return alive && send_all(socket_, "0\r\n\r\n");
    }
    return send_all(socket_, answer.body);
  }

  // Answers a limit's status, and lets the peer read it before the close.
  void refuse(int status) {
    if (!write(server_.handlers.limit_answer(status), false, false)) return;
    linger();
  }

  void linger() {
    shut_down_sending(socket_);
    const auto until = Clock::now() + kLingerTime;
    std::string dropped;
    std::size_t total = 0;
    while (total < kLingerBytes && read_more(until, dropped) == Read::More) {
      total += dropped.size();
      dropped.clear();
    }
  }

  HttpServer::Impl& server_;
  const HttpLimits& limits_;
  const SocketHandle socket_;
  Clock::time_point request_start_;
  // Bytes read and not yet used: the head being read, or the start of a
  // pipelined next request.
  std::string buffer_;
};

}  // namespace

void HttpServer::Impl::serve_connection(SocketHandle socket, Clock::time_point accepted) {
  Connection(*this, socket, accepted).serve();
  std::lock_guard guard(lock);
  open.erase(socket);
  close_socket(socket);
  connection_ended.notify_all();
}

HttpServer::HttpServer(HttpLimits limits, HttpHandlers handlers)
    : impl_(std::make_shared<Impl>(limits, std::move(handlers))) {}

HttpServer::~HttpServer() {
  if (impl_->listener) close_socket(impl_->listener->socket);
}

Expected<int, std::string> HttpServer::bind(int port) {
  auto listener = listen_on_loopback(port);
  if (!listener) return make_unexpected(listener.error());
  impl_->listener = *listener;
  return listener->port;
}

void HttpServer::run() {
  Impl& impl = *impl_;
  impl.accepting = true;
  while (!impl.stopping) {
    auto connection = accept_connection(impl.listener->socket, kAcceptWait, impl.limits.send_time);
    if (!connection) continue;
    const auto accepted = Clock::now();
    // Another user's connection is closed before anything of it is read.
    if (!impl.handlers.peer_allowed(connection->local, connection->peer)) {
      close_socket(connection->socket);
      continue;
    }
    {
      std::lock_guard guard(impl.lock);
      if (impl.open.size() < impl.limits.max_connections) {
        impl.open.insert(connection->socket);
        // The thread holds the server's state until it has ended; run()
        // returns only after every one has.
        std::thread([state = impl_, socket = connection->socket, accepted] {
          state->serve_connection(socket, accepted);
        }).detach();
        continue;
      }
    }
    impl.refuse_at_once(connection->socket);
  }
  impl.accepting = false;
  close_socket(impl.listener->socket);
  impl.listener.reset();
  std::unique_lock guard(impl.lock);
  for (const SocketHandle socket : impl.open) shut_down_socket(socket);
  impl.connection_ended.wait(guard, [&impl] { return impl.open.empty(); });
}

bool HttpServer::running() const { return impl_->accepting; }

void HttpServer::stop() { impl_->stopping = true; }

std::size_t HttpServer::open_connections() const {
  std::lock_guard guard(impl_->lock);
  return impl_->open.size();
}

}  // namespace zf
