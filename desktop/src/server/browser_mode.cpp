#include "desktop/src/server/browser_mode.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/util/memory.hpp"
#include "core/util/process.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/single_instance.hpp"
#include "desktop/src/lib/system_opener.hpp"
#include "desktop/src/lib/user_notice.hpp"
#include "desktop/src/server/api_server.hpp"
#include "desktop/src/server/browser_access.hpp"
#include "desktop/src/server/browser_instance.hpp"
#include "desktop/src/server/launch_page.hpp"
#include "desktop/src/lib/private_file.hpp"
#include "desktop/src/server/stop_request.hpp"

namespace zf {
namespace {

constexpr std::size_t kSecretBytes = 32;
constexpr int kDefaultIdleSeconds = 60;
constexpr int kMaxIdleSeconds = 24 * 60 * 60;
// How long a start waits for another one that is starting at the same time
// (it binds, writes its file and lets go; handing over may take a running
// instance up to its opener's wait).
constexpr std::chrono::seconds kStartLockWait{30};
// A code that went on a command line is good for this long.
constexpr std::chrono::seconds kExposedCodeLifetime{60};
constexpr std::string_view kCodeMarker = "#code=";
// Between install_update's answer and the end of serving.
constexpr std::chrono::milliseconds kHandoverPause{500};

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
  // Set while serve() runs; the pages' handlers use it.
  ApiServer* server = nullptr;
  std::mutex launch_lock;
  std::vector<std::filesystem::path> launch_pages;  // to remove at the end
  // Set once an update was installed: the mode ends and starts its new
  // version. The handover waits a moment after the answer, so that the page
  // has read it before its presence breaks off.
  std::atomic<bool> new_version{false};
  std::thread handover;  // guarded by launch_lock

  // presence is built from the moved-in options, so options has to stay declared before it:
  // members are initialized in declaration order.
  explicit Impl(BrowserModeOptions opts) : options(std::move(opts)), presence(options.presence) {}

  void log(const std::string& line) const {
    if (options.log) options.log(line);
  }

  void notify(std::string_view title, std::string_view body) const {
    if (options.tell_user) options.tell_user(title, body);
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

  // Opens `address` (a one-time address of this server) in the browser,
  // through a forwarding page when the browser can read one.
  // `manual`, when given, receives the file address of the forwarding page
  // (for a person to open; it holds no secret), or stays empty.
  Expected<void, std::string> open_address(const std::string& address, std::string* manual = nullptr) {
    const bool through_file = !options.instance_file.empty() && options.browser_reads_private_files &&
                              options.browser_reads_private_files();
    if (through_file) {
      auto page = write_launch_page(options.instance_file.parent_path(), address);
      if (page) {
        {
          std::lock_guard guard(launch_lock);
          launch_pages.push_back(*page);
        }
        const std::string file_address = file_url_of(*page);
        if (manual) *manual = file_address;
        return options.open_page(file_address);
      }
      log(fmt::format("zenfold browser: cannot write the page that opens the address: {}", page.error()));
    }
    // On the command line the address is readable by every user: its code
    // must not stay good for long.
    const auto code = address.find(kCodeMarker);
    if (server && code != std::string::npos) server->limit_code(address.substr(code + kCodeMarker.size()), kExposedCodeLifetime);
    return options.open_page(address);
  }

  void remove_launch_pages() {
    std::lock_guard guard(launch_lock);
    std::error_code ignored;
    for (const auto& page : launch_pages) std::filesystem::remove(page, ignored);
    launch_pages.clear();
  }

  // The port of the last start, or 0 (any free port).
  int remembered_port() const {
    if (options.port_file.empty()) return 0;
    const auto text = read_private_file(options.port_file);
    if (!text) return 0;
    int port = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, port);
    const std::string_view rest(stop, static_cast<std::size_t>(end - stop));
    if (error != std::errc() || (rest != "" && rest != "\n") || port < 1024 || port > 65535) return 0;
    return port;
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

  // `turn`: the start lock, let go of once the instance file names this
  // process. `claim`: the session's claim, which then stands in for the
  // file.
  int serve(std::optional<PrivateLock> turn, InstanceClaim* claim = nullptr) {
    // This start serves, so no other instance does: forwarding pages left in
    // the folder belong to one that ended without removing them (a crash).
    if (!options.instance_file.empty()) remove_leftover_launch_pages(options.instance_file.parent_path());
    const std::string secret = random_secret(kSecretBytes);
    ApiServerOptions server_options;
    const int remembered = remembered_port();
    server_options.port = remembered;
    server_options.any_port_if_taken = true;
    server_options.token = choose_access_token(false).value;
    BrowserModeRoutes routes{&presence, [this] { presence.close(); }, secret,
                             [this](const std::string& url) { return open_address(url); }};
    if (options.start_new_version) {
      routes.installed = [this] {
        if (new_version.exchange(true)) return;
        log("zenfold browser: an update was installed; the new version takes over");
        std::lock_guard guard(launch_lock);
        handover = std::thread([this] {
          std::this_thread::sleep_for(kHandoverPause);
          presence.close();
        });
      };
    }
    ApiServer server(server_options, std::move(routes));
    this->server = &server;
    auto port = server.bind();
    if (!port) {
      log(fmt::format("zenfold browser: {}", port.error()));
      notify("禅叠馆无法启动", port.error());
      return 1;
    }
    log(fmt::format("zenfold browser: listening on 127.0.0.1:{}", *port));
    if (remembered != 0 && *port != remembered) {
      log(fmt::format("zenfold browser: port {} is taken; the page's settings stay with the new port {}", remembered,
                      *port));
    }
    if (*port != remembered && !options.port_file.empty()) {
      auto written = write_private_file(options.port_file, fmt::format("{}\n", *port));
      if (!written) log(fmt::format("zenfold browser: cannot remember the port: {}", written.error()));
    }
    if (claim) {
      // A later start of either kind gets a new page of this server.
      claim->on_request([this] {
        if (!this->server) return false;
        auto opened = open_address(this->server->open_url());
        if (!opened) log(fmt::format("zenfold browser: a second start asked for a page, but: {}", opened.error()));
        return opened.has_value();
      });
    } else if (!options.instance_file.empty()) {
      auto written =
          write_private_file(options.instance_file, browser_instance_text({*port, secret}));
      if (!written) log(fmt::format("zenfold browser: a second start will not find this one: {}", written.error()));
    }
    turn.reset();

    std::atomic<bool> served{false};
    // The browser is asked once the server answers, so that a quick browser
    // never finds it not yet serving.
    std::thread opener([this, &server, &served] {
      while (!server.running() && !served.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (served.load()) return;
      const std::string url = server.open_url();
      std::string manual;
      if (auto opened = open_address(url, &manual); !opened) {
        log(fmt::format("zenfold browser: could not open the browser ({}); open {} (the address works once)",
                        opened.error(), url));
        notify("禅叠馆无法打开浏览器",
               manual.empty() ? fmt::format("{}。请打开 zenfold browser 在终端里打印的地址。", opened.error())
                              : fmt::format("{}。请在浏览器中打开 {}", opened.error(), manual));
      }
    });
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
    if (claim) claim->on_request(nullptr);
    served.store(true);
    presence.close();
    opener.join();
    ender.join();
    std::thread ending;
    {
      std::lock_guard guard(launch_lock);
      ending = std::move(handover);
    }
    if (ending.joinable()) ending.join();
    this->server = nullptr;
    remove_launch_pages();
    if (!claim) remove_own_file(secret);
    return 0;
  }

  // After serving: the port is free and the instance file gone, so that the
  // new version serves on the same port instead of handing over to this one.
  void start_new_version() {
    if (!new_version.load()) return;
    if (auto started = options.start_new_version(); !started) {
      log(fmt::format("zenfold browser: the new version did not start: {}", started.error()));
      notify("禅叠馆已更新，但没有重新启动", fmt::format("{}。请再次启动禅叠馆。", started.error()));
      return;
    }
    log("zenfold browser: the new version started");
  }
};

BrowserMode::BrowserMode(BrowserModeOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

BrowserMode::~BrowserMode() = default;

int BrowserMode::run() {
  if (impl_->options.session_instance) {
    auto start = claim_or_hand_over(impl_->options.instance_wait);
    if (auto* handed = std::get_if<HandOver>(&start)) {
      if (handed->outcome == HandOverOutcome::Shown) {
        impl_->log("zenfold browser: Zenfold is already running; it showed itself");
        return 0;
      }
      impl_->log(fmt::format("zenfold browser: Zenfold is already running, but: {}", handed->detail));
      return 1;
    }
    return impl_->serve(std::nullopt, std::get<std::unique_ptr<InstanceClaim>>(start).get());
  }
  // Starts at the same moment take turns: the first serves, the next ones
  // then find its file and hand over to it.
  std::optional<PrivateLock> turn;
  if (!impl_->options.instance_file.empty()) {
    auto lock = lock_private_file(impl_->options.instance_file.parent_path() / std::string(kBrowserLockFileName),
                                  kStartLockWait);
    if (lock) {
      turn.emplace(std::move(*lock));
    } else {
      impl_->log(fmt::format("zenfold browser: starting without the start lock: {}", lock.error()));
    }
  }
  int status = 0;
  if (impl_->handed_to_running_instance(status)) return status;
  status = impl_->serve(std::move(turn));
  impl_->start_new_version();
  return status;
}

// Only closes the presence; the ender in serve() does the rest. A request to a running instance
// that is already under way is not cut short.
void BrowserMode::stop() { impl_->presence.close(); }

int run_browser_mode(int argc, char** argv) {
  int idle_seconds = kDefaultIdleSeconds;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view value;
    if (arg == "--idle-timeout" && i + 1 < argc) {
      value = argv[++i];
    } else if (arg.starts_with("--idle-timeout=")) {
      value = arg.substr(15);
    } else {
      std::fputs("usage: zenfold browser [--idle-timeout SECONDS]\n", stderr);
      return 64;
    }
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), idle_seconds);
    if (error != std::errc() || end != value.data() + value.size() || idle_seconds < 0 ||
        idle_seconds > kMaxIdleSeconds) {
      std::fprintf(stderr, "zenfold browser: invalid idle timeout %.*s\n", static_cast<int>(value.size()), value.data());
      return 64;
    }
  }

  BrowserModeOptions options;
  // Taken now: once an update has replaced the file, this process's own
  // link to it names the removed old one.
  if (auto executable = running_executable_path()) {
    options.start_new_version =
        new_version_starter(*executable, {"browser", "--idle-timeout", std::to_string(idle_seconds)});
  }
  options.presence.idle_limit = std::chrono::seconds(idle_seconds);
  options.presence.heartbeat = heartbeat_for(options.presence.idle_limit);
  options.open_page = open_with_system_handler;
  options.browser_reads_private_files = default_browser_reads_private_files;
  options.tell_user = tell_user;
  options.log = [](std::string_view line) {
    write_line_quietly(stderr, line);
    std::fflush(stderr);
  };
  if (auto folder = lasting_state_dir()) {
    options.port_file = *folder / std::string(kBrowserPortFileName);
  } else {
    options.log(fmt::format("zenfold browser: the port will not be remembered: {}", folder.error()));
  }
  // One claim for the window and this mode where the system has it.
  options.session_instance = session_instance_supported();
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
  stop_requests.finish();
  return status;
}

}  // namespace zf
