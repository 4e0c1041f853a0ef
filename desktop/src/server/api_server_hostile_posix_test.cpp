// The loopback server against a hostile neighbour: another user of the same
// machine, body bombs, slow and idle connections, deeply nested arguments,
// and the transport's smaller rules. Raw sockets, so that every byte sent is
// the test's own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/util/env.hpp"
#include "core/util/json.hpp"
#include "desktop/src/lib/command_table.hpp"
#include "desktop/src/server/api_server.hpp"

namespace zf {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kToken = "hostile-token";
// The user another process runs as when the test runs as root.
constexpr uid_t kNobody = 65534;

// The process's peak resident memory in kB since the last reset.
long peak_kilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool send_text(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (count <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// True once `text` holds `answers` whole answers of a known length.
bool holds_answers(std::string_view text, int answers) {
  for (int i = 0; i < answers; ++i) {
    const auto end = text.find("\r\n\r\n");
    if (end == std::string_view::npos) return false;
    const std::string_view head = text.substr(0, end);
    const auto length_at = head.find("Content-Length: ");
    if (length_at == std::string_view::npos) return false;
    const std::size_t length = std::stoul(std::string(head.substr(length_at + 16, 12)));
    if (text.size() < end + 4 + length) return false;
    text.remove_prefix(end + 4 + length);
  }
  return true;
}

// What the server sends until it closes or `limit` passes, or, with
// `answers`, until that many whole answers have come.
std::string read_all(int fd, std::chrono::milliseconds limit, int answers = 0) {
  std::string out;
  const auto until = Clock::now() + limit;
  while (Clock::now() < until && !(answers > 0 && holds_answers(out, answers))) {
    pollfd entry{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (::poll(&entry, 1, static_cast<int>(std::max<long>(1, left))) <= 0) continue;
    char buffer[65536];
    const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    out.append(buffer, static_cast<std::size_t>(count));
  }
  return out;
}

// The status of the first answer in `text`, 0 when there is none.
int status_of(std::string_view text) {
  if (!text.starts_with("HTTP/1.1 ") || text.size() < 12) return 0;
  return std::stoi(std::string(text.substr(9, 3)));
}

std::string body_of(std::string_view text) {
  const auto end = text.find("\r\n\r\n");
  return end == std::string_view::npos ? std::string() : std::string(text.substr(end + 4));
}

class HostileNeighbour : public ::testing::Test {
 protected:
  void start(HttpLimits limits = {}) {
    bind_server(limits);
    run_server();
  }

  // The port is taken (port_) but nothing answers yet, and no thread of the
  // server runs: a child forked now does not inherit a lock another thread held.
  void bind_server(HttpLimits limits = {}) {
    set_env_var("STEAM_ROOT", ZF_TESTDATA_DIR "/steam_root");
    set_env_var("STEAM_PATH", std::nullopt);
    ApiServerOptions options{0, kToken};
    options.limits = limits;
    server_ = std::make_unique<ApiServer>(options);
    auto port = server_->bind();
    ASSERT_TRUE(port) << port.error();
    port_ = *port;
  }

  void run_server() {
    thread_ = std::thread([this] { server_->run(); });
  }

  void TearDown() override {
    if (!server_) return;
    server_->stop();
    thread_.join();
  }

  std::string head(std::string_view method, std::string_view path, std::string_view extra = "") const {
    return std::string(method) + " " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
           "\r\nAuthorization: Bearer " + kToken + "\r\n" + std::string(extra);
  }

  std::string post(std::string_view path, std::string_view body) const {
    return head("POST", path, "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n") + std::string(body);
  }

  // One request on a connection of its own; the whole answer.
  std::string exchange(std::string_view request, std::chrono::milliseconds limit = 10s, int answers = 1) const {
    const int fd = connect_to(port_);
    if (fd < 0) return {};
    send_text(fd, request);
    std::string answer = read_all(fd, limit, answers);
    ::close(fd);
    return answer;
  }

  // The library's answer time on a fresh connection of this user.
  std::chrono::milliseconds library_time() const {
    const auto start = Clock::now();
    const std::string answer =
        exchange(head("POST", "/v1/commands/library", "Content-Length: 0\r\nConnection: close\r\n\r\n"), 5s);
    EXPECT_EQ(status_of(answer), 200) << answer.substr(0, 200);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  }

  std::string session_request(std::string_view code) const {
    const std::string body = std::string(R"({"code":")") + std::string(code) + "\"}";
    return "POST /v1/session HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\nOrigin: http://127.0.0.1:" +
           std::to_string(port_) + "\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
  }

  // Runs `work` in a child process as another user; its exit status.
  static int as_another_user(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(90);
      ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::unique_ptr<ApiServer> server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(HostileNeighbour, AnotherUsersConnectionIsClosedUnreadAndTheCodeStaysUsable) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  start();
  const std::string url = server_->open_url();
  const std::string code = url.substr(url.find("#code=") + 6);
  const std::string request = session_request(code);
  // 0: closed without a byte of answer.
  const int other = as_another_user([&] {
    const int fd = connect_to(port_);
    if (fd < 0) return 2;
    send_text(fd, request);
    return read_all(fd, 5s).empty() ? 0 : 1;
  });
  EXPECT_EQ(other, 0);
  const std::string own = exchange(request);
  EXPECT_EQ(status_of(own), 200) << own;
  EXPECT_EQ(Json::parse(body_of(own)), Json({{"token", kToken}}));
}

TEST_F(HostileNeighbour, BodyBombsAreCutOffAtTheirLimitWithLittleMemory) {
  start();
  struct Case {
    const char* path;
    bool chunked;
  };
  const std::string megabyte(1 << 20, 'a');
  const std::string chunk = "100000\r\n" + megabyte + "\r\n";
  for (const Case& c : {Case{"/v1/session", true}, Case{"/v1/session", false}, Case{"/v1/session/open", true},
                        Case{"/v1/session/open", false}, Case{"/v1/commands/library", true},
                        Case{"/v1/commands/library", false}}) {
    reset_peak();
    const long idle = peak_kilobytes();
    const int fd = connect_to(port_);
    ASSERT_GE(fd, 0);
    std::string answer;
    std::thread reader([&] { answer = read_all(fd, 20s); });
    // 256 MiB offered, the framing's own way; the server stops taking them.
    send_text(fd, head("POST", c.path,
                       c.chunked ? "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                                 : "Content-Type: application/json\r\nContent-Length: 268435456\r\n\r\n"));
    for (int i = 0; i < 256 && send_text(fd, c.chunked ? std::string_view(chunk) : std::string_view(megabyte)); ++i) {
    }
    reader.join();
    ::close(fd);
    EXPECT_EQ(status_of(answer), 413) << c.path << " " << c.chunked << ": " << answer.substr(0, 100);
    EXPECT_EQ(body_of(answer), R"("request body too large")") << c.path;
    EXPECT_LE(peak_kilobytes() - idle, 64 * 1024) << c.path << " " << c.chunked;
  }
  EXPECT_LT(library_time(), 1s);
}

TEST_F(HostileNeighbour, SlowAndIdleConnectionsLeaveTheLibraryAnswering) {
  bind_server();
  // Another user's 100 slow and 300 idle connections, held while the
  // library is asked. The crowd is forked before any thread of this process
  // runs (the server's, the drip below), since a child forked beside running
  // threads can wait for ever on a lock one of them held.
  int go[2];
  int ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(ready), 0);
  pid_t crowd = -1;
  if (::geteuid() == 0) {
    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    crowd = ::fork();
    if (crowd == 0) {
      ::close(go[1]);
      ::close(ready[0]);
      char byte = 0;
      if (::read(go[0], &byte, 1) != 1) ::_exit(91);
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(90);
      std::vector<int> held;
      for (int i = 0; i < 400; ++i) {
        const int fd = connect_to(port_);
        if (fd >= 0 && i < 100) send_text(fd, request);
        held.push_back(fd);
      }
      (void)!::write(ready[1], "x", 1);
      for (int beat = 0; beat < 8; ++beat) {
        for (int i = 0; i < 100; ++i) send_text(held[i], "X-Slow: 1\r\n");
        std::this_thread::sleep_for(1s);
      }
      ::_exit(0);
    }
  }
  // Only the child writes to `ready` and reads `go`: when it ends early, the
  // read below sees the pipe's end instead of waiting for ever.
  ::close(ready[1]);
  ::close(go[0]);
  run_server();
  // 60 slow connections of this user, a header line every second.
  std::vector<int> slow;
  for (int i = 0; i < 60; ++i) {
    slow.push_back(connect_to(port_));
    send_text(slow.back(), "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n");
  }
  std::atomic<bool> done{false};
  std::thread drip([&] {
    while (!done) {
      for (const int fd : slow) send_text(fd, "X-Slow: 1\r\n");
      std::this_thread::sleep_for(1s);
    }
  });
  if (crowd > 0) {
    (void)!::write(go[1], "x", 1);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the other user's connections were not made";
  }
  ::close(go[1]);
  ::close(ready[0]);
  std::this_thread::sleep_for(500ms);
  for (int i = 0; i < 3; ++i) EXPECT_LT(library_time(), 1s) << i;
  done = true;
  drip.join();
  // Still sending header lines, the slow ones are answered 408 and closed
  // once their ten seconds are up.
  for (const int fd : slow) {
    const std::string answer = read_all(fd, 12s);
    EXPECT_EQ(status_of(answer), 408) << answer.substr(0, 100);
    ::close(fd);
  }
  if (crowd > 0) {
    int status = 0;
    ::waitpid(crowd, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the crowd ended with " << status;
  }
}

TEST_F(HostileNeighbour, TheConnectionsLimitsAnswerTheirOwnStatus) {
  HttpLimits limits;
  limits.head_time = 600ms;
  limits.idle_time = 300ms;
  limits.body_grace = 200ms;
  limits.max_connections = 4;
  start(limits);
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
  // Request line and headers beyond 16 KiB, or beyond 100 headers.
  EXPECT_EQ(status_of(exchange("GET / HTTP/1.1\r\n" + host + "X-Long: " + std::string(16 * 1024, 'a') + "\r\n\r\n")),
            431);
  std::string many = "GET / HTTP/1.1\r\n" + host;
  for (int i = 0; i < 100; ++i) many += "X-Many: 1\r\n";
  EXPECT_EQ(status_of(exchange(many + "\r\n")), 431);
  // A head that does not end in time.
  EXPECT_EQ(status_of(exchange("GET / HTTP/1.1\r\n" + host)), 408);
  EXPECT_EQ(status_of(exchange("")), 408);
  // A body that stops arriving after its first bytes.
  EXPECT_EQ(status_of(exchange(head("POST", "/v1/commands/core_info", "Content-Length: 10\r\n\r\n{"))), 408);
  // A kept connection with no next request is closed.
  const int kept = connect_to(port_);
  send_text(kept, head("GET", "/v1/core", "\r\n"));
  const auto start_time = Clock::now();
  const std::string answer = read_all(kept, 5s);
  EXPECT_EQ(status_of(answer), 200);
  EXPECT_LT(Clock::now() - start_time, 2s);
  ::close(kept);
  // Beyond the open connections allowed: 503 at once.
  std::vector<int> open;
  for (int i = 0; i < 4; ++i) open.push_back(connect_to(port_));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(status_of(exchange(head("GET", "/v1/core", "\r\n"), 2s)), 503);
  for (const int fd : open) ::close(fd);
}

TEST_F(HostileNeighbour, ArgumentsNestedAMillionDeepAreRefusedForEveryCommand) {
  start();
  const std::string nested = "{\"appid\":" + std::string(1'000'000, '[');
  for (const CommandRow& row : command_table()) {
    const std::string command(row.name);
    const std::string answer = exchange(post("/v1/commands/" + command, nested));
    EXPECT_EQ(status_of(answer), 400) << command;
    EXPECT_EQ(Json::parse(body_of(answer), nullptr, false),
              Json("invalid args `appid` for command `" + command + "`: nested deeper than 64 levels"))
        << command;
  }
  EXPECT_LT(library_time(), 1s);
}

TEST_F(HostileNeighbour, TheTransportKeepsItsContract) {
  start();
  const std::string core = R"({"version":"0.1.0","stage":"S1"})";
  struct Case {
    const char* name;
    std::string request;
    int status;
    std::string body;  // "" leaves it unchecked
  };
  const Case cases[] = {
      {"no length means an empty body, that is {}", head("POST", "/v1/commands/core_info", "\r\n"), 200, core},
      {"chunked", head("POST", "/v1/commands/core_info", "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n"), 200,
       core},
      {"over-large with a length",
       head("POST", "/v1/commands/core_info", "Content-Length: " + std::to_string((1 << 20) + 1) + "\r\n\r\n"), 413,
       R"("request body too large")"},
      {"a form body over 8 KiB is no JSON object",
       head("POST", "/v1/commands/core_info",
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9000\r\n\r\n") +
           std::string(9000, 'a'),
       400, R"("request body is not a JSON object")"},
      {"GET /v1/launch", head("GET", "/v1/launch?appid=570&action=play", "\r\n"), 405,
       R"({"error":"method_not_allowed","detail":"只支持 POST /v1/commands/launch_game"})"},
      {"two lengths", head("POST", "/v1/commands/core_info", "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}"), 400,
       ""},
      {"without a token", "GET /v1/core HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n\r\n", 401, ""},
  };
  for (const Case& c : cases) {
    const std::string answer = exchange(c.request + "", 3s);
    EXPECT_EQ(status_of(answer), c.status) << c.name << ": " << answer.substr(0, 200);
    if (!c.body.empty()) EXPECT_EQ(body_of(answer), c.body) << c.name;
  }
}

TEST_F(HostileNeighbour, PipelinedRequestsAreAnsweredInOrder) {
  start();
  const std::string answers =
      exchange(post("/v1/commands/core_info", "{}") + head("GET", "/v1/steam/names?ids=", "\r\n") +
                   head("GET", "/v1/nothing-here", "\r\n"),
               5s, 3);
  std::vector<int> statuses;
  for (auto at = answers.find("HTTP/1.1 "); at != std::string::npos; at = answers.find("HTTP/1.1 ", at + 1)) {
    statuses.push_back(std::stoi(answers.substr(at + 9, 3)));
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 404})) << answers.substr(0, 400);
  EXPECT_NE(answers.find(R"({"version":"0.1.0","stage":"S1"})"), std::string::npos);
}

}  // namespace
}  // namespace zf
