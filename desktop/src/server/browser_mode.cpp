/*
 * Either hands the start to a process named in the instance file or serves pages itself until its
 * presence object ends. While serving, the calling thread blocks in the server and a second thread
 * waits on the presence, then stops the server. A page's quit, stop() and the idle limit all meet
 * in that presence, so one thread does the stopping. The instance file is written between binding
 * the port and opening the browser, and removed once both threads are done.
 */
#include "desktop/src/server/browser_mode.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <thread>

#include "core/util/memory.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/system_opener.hpp"
#include "desktop/src/server/api_server.hpp"
#include "desktop/src/server/browser_access.hpp"
#include "desktop/src/server/browser_instance.hpp"
#include "desktop/src/server/private_file.hpp"
#include "desktop/src/server/stop_request.hpp"

namespace zf {
namespace {

constexpr std::size_t kSecretBytes = 32;
constexpr int kDefaultIdleSeconds = 60;
constexpr int kMaxIdleSeconds = 24 * 60 * 60;

}  // namespace

std::chrono::milliseconds heartbeat_for(std::chrono::milliseconds idle_limit) {
  using std::chrono::milliseconds;
  // 60 s gives 15 s, cut to 2 s; 300 ms gives 75 ms, raised to 100 ms. A limit of 0 also gets 100
  // ms.
  return std::clamp(idle_limit / 4, milliseconds(100), milliseconds(2000));
}

struct BrowserMode::Impl {
  BrowserModeOptions options;
  PagePresence presence;

  // presence is built from the moved-in options, so options has to stay declared before it:
  // members are initialized in declaration order.
  explicit Impl(BrowserModeOptions opts) : options(std::move(opts)), presence(options.presence) {}

  void log(const std::string& line) const {
    if (options.log) options.log(line);
  }

  // True when a running instance took the request (or answered that it
  // could not open a page: `status` is then set).
  bool handed_to_running_instance(int& status) const {
    if (options.instance_file.empty()) return false;
    const auto text = read_private_file(options.instance_file);
    if (!text) return false;
    const auto instance = parse_browser_instance(*text);
    if (!instance) {
      log("zenfold browser: ignoring an unreadable instance file");
      return false;
    }
    const PageRequestAnswer answer = request_page(*instance);
    switch (answer.outcome) {
      case PageRequestOutcome::Opened:
        log(fmt::format("zenfold browser: already running on 127.0.0.1:{}; it opened a new page", instance->port));
        status = 0;
        return true;
      case PageRequestOutcome::OpenFailed:
        log(fmt::format("zenfold browser: already running on 127.0.0.1:{}, but it could not open a page: {}",
                        instance->port, answer.detail));
        // Still returns true: the other process is alive and has its file, so run() must not go on
        // to serve.
        status = 1;
        return true;
      case PageRequestOutcome::Stale:
        break;
    }
    log(fmt::format("zenfold browser: the instance file is stale ({}); starting anew", answer.detail));
    return false;
  }

  // Removes the instance file unless another instance has replaced it.
  void remove_own_file(const std::string& secret) const {
    // The secret tells whose file it is, since a later instance could get the same port but draws
    // its own secret in serve(). A missing or unparsable file is left alone.
    if (options.instance_file.empty()) return;
    const auto text = read_private_file(options.instance_file);
    const auto instance = text ? parse_browser_instance(*text) : std::nullopt;
    if (!instance || instance->secret != secret) return;
    std::error_code ignored;
    std::filesystem::remove(options.instance_file, ignored);
  }

  int serve() {
    const std::string secret = random_secret(kSecretBytes);
    ApiServerOptions server_options;
    // Port 0 lets the system choose a free port; bind() returns the real one, which the file and
    // the log need.
    server_options.port = 0;
    server_options.token = choose_access_token(false).value;
    // The routes keep a pointer to presence and a lambda holding this. Both outlive the server,
    // which is local to this function.
    ApiServer server(server_options,
                     BrowserModeRoutes{&presence, [this] { presence.close(); }, secret, options.open_page});
    auto port = server.bind();
    if (!port) {
      log(fmt::format("zenfold browser: {}", port.error()));
      return 1;
    }
    log(fmt::format("zenfold browser: listening on 127.0.0.1:{}", *port));
    if (!options.instance_file.empty()) {
      auto written =
          write_private_file(options.instance_file, browser_instance_text({*port, secret}));
      if (!written) log(fmt::format("zenfold browser: a second start will not find this one: {}", written.error()));
    }
    const std::string url = server.open_url();
    // A failed opener does not end the run. The address is logged for opening by hand, and the
    // wait for a first page goes on.
    if (auto opened = options.open_page(url); !opened) {
      log(fmt::format("zenfold browser: could not open the browser ({}); open {} (the address works once)",
                      opened.error(), url));
    }

    // Tells the ender that run() has returned. If run() ended before the ender ever saw running()
    // as true, its loop would otherwise spin for good and join() would hang.
    std::atomic<bool> served{false};
    std::thread ender([this, &server, &served] {
      const PagePresence::End end = presence.wait_for_end();
      presence.close();
      log(end == PagePresence::End::Idle ? "zenfold browser: no page is open any more; quitting"
                                         : "zenfold browser: quitting");
      // A stop before the server listens would be lost.
      while (!server.running() && !served.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      server.stop();
    });
    server.run();
    served.store(true);
    // If run() returns for a reason of its own, the ender is still waiting on presence; closing it
    // lets join() finish. After an ordinary end this is a repeated close.
    presence.close();
    ender.join();
    remove_own_file(secret);
    return 0;
  }
};

BrowserMode::BrowserMode(BrowserModeOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

BrowserMode::~BrowserMode() = default;

int BrowserMode::run() {
  int status = 0;
  if (impl_->handed_to_running_instance(status)) return status;
  return impl_->serve();
}

// Only closes the presence; the ender in serve() does the rest. A request to a running instance
// that is already under way is not cut short.
void BrowserMode::stop() { impl_->presence.close(); }

int run_browser_mode(int argc, char** argv) {
  int idle_seconds = kDefaultIdleSeconds;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view value;
    // Without a value after it, --idle-timeout falls through to the usage message.
    if (arg == "--idle-timeout" && i + 1 < argc) {
      value = argv[++i];
    } else if (arg.starts_with("--idle-timeout=")) {
      value = arg.substr(15);
    } else {
      std::fputs("usage: zenfold browser [--idle-timeout SECONDS]\n", stderr);
      return 64;
    }
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), idle_seconds);
    // from_chars stops at the first character that is not part of the number, so "60s" leaves end
    // short of the text and is refused. An empty value sets error. 0 is accepted.
    if (error != std::errc() || end != value.data() + value.size() || idle_seconds < 0 ||
        idle_seconds > kMaxIdleSeconds) {
      std::fprintf(stderr, "zenfold browser: invalid idle timeout %.*s\n", static_cast<int>(value.size()), value.data());
      return 64;
    }
  }

  BrowserModeOptions options;
  options.presence.idle_limit = std::chrono::seconds(idle_seconds);
  options.presence.heartbeat = heartbeat_for(options.presence.idle_limit);
  options.open_page = open_with_system_handler;
  options.log = [](std::string_view line) {
    write_line_quietly(stderr, line);
    std::fflush(stderr);
  };
  if (auto file = browser_instance_file()) {
    options.instance_file = *file;
  } else {
    options.log(fmt::format("zenfold browser: no place for the instance file: {}", file.error()));
  }

  // Made before the server's threads start (see StopRequestWatch).
  StopRequestWatch stop_requests;
  BrowserMode mode(std::move(options));
  stop_requests.start([&mode] { mode.stop(); });
  const int status = mode.run();
  // The callback refers to mode, which is destroyed before stop_requests because it was declared
  // later, so the watch is finished while mode still exists.
  stop_requests.finish();
  return status;
}

}  // namespace zf
