#pragma once
// The browser mode: the page in the user's default browser, served by this
// process, for as long as a page is open. `zenfold browser` starts it; a
// build without a window (Windows, for now) starts it when run without
// arguments.
//
// A start first looks for a running instance through the per-user file
// (browser_instance.hpp; starts at the same moment take turns through a lock
// beside it), or on Windows through the session's claim that the window
// shares (single_instance.hpp), and, when one answers, has it show itself
// and ends.
// Otherwise it serves on its remembered loopback port (or a free one) with a
// fresh token (choose_access_token), writes the file, and once it serves
// opens its page with a one-time code (launch_page.hpp), and runs until
//   - no page has been open for the idle limit (60 s; pages hold
//     GET /v1/presence, see page_presence.hpp; before the first page
//     arrives it waits 120 s, or the idle limit when that is longer; pages
//     of a browser without shared workers beat POST /v1/presence/beat
//     instead and count for 5 minutes after their last beat),
//   - a page asks to quit (POST /v1/quit, the page's "退出"),
//   - stop() is called (a stop request: SIGINT, SIGTERM, Ctrl+C), or
//   - install_update has put a new version in place of the program's file
//     and answered: then, once serving has ended and the file is removed,
//     it starts the new version (`start_new_version`), which takes the same
//     remembered port and opens a fresh page; the old pages learn from their
//     presence that the program went away;
// then it removes the file if it is still its own.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/result.hpp"
#include "desktop/src/server/page_presence.hpp"

namespace zf {

struct BrowserModeOptions {
  PagePresence::Settings presence;
  // Hands an address to the default browser (open_with_system_handler).
  std::function<Expected<void, std::string>(const std::string& url)> open_page;
  // Whether the browser can read the private folder (launch_page.hpp): then
  // `open_page` gets the file address of a forwarding page there; else, or
  // when this is empty, the one-time address itself, whose code then
  // expires after a minute.
  std::function<bool()> browser_reads_private_files;
  // The per-user file; empty when no place is known for it (the mode then
  // neither finds nor announces an instance).
  std::filesystem::path instance_file;
  // Where the mode remembers its port, so that the page's origin, and with
  // it what the browser stores for the page (its settings), stays the same
  // from one start to the next: the port is used again, and another free
  // one (then remembered) only when it is taken. Empty: a free port each
  // time.
  std::filesystem::path port_file;
  // Where the session has one claim for the window and the browser mode
  // (single_instance.hpp; Windows): a start that finds another instance of
  // either kind hands over to it, and while serving this instance answers a
  // later start with a new page. The instance file and its lock are then not
  // used (the file's folder still takes the forwarding pages).
  bool session_instance = false;
  // How long a start waits for a running instance that is not ready yet.
  std::chrono::milliseconds instance_wait = std::chrono::seconds(30);
  // Receives the mode's diagnostic lines.
  std::function<void(std::string_view line)> log;
  // Shows a failure the user must see: the port cannot be bound, the
  // browser cannot be opened (user_notice.hpp's tell_user).
  std::function<void(std::string_view title, std::string_view body)> tell_user;
  // Starts the new version in the browser mode after an installed update
  // (new_version_starter). Empty: an install does not end the mode (on
  // Windows the installer starts the new version itself).
  std::function<Expected<void, std::string>()> start_new_version;
};

// How the program's new version is started after an update replaced its
// file: POSIX systems start `executable` with `arguments` as a process of its
// own (fails when it cannot start, or ends with a failure within a moment);
// on Windows, where the installer restarts the program, none (empty). One
// implementation per system.
std::function<Expected<void, std::string>()> new_version_starter(std::filesystem::path executable,
                                                                 std::vector<std::string> arguments);

class BrowserMode {
 public:
  explicit BrowserMode(BrowserModeOptions options);
  ~BrowserMode();
  BrowserMode(const BrowserMode&) = delete;
  BrowserMode& operator=(const BrowserMode&) = delete;

  // Runs the mode as described above; returns the exit status: 0 after a
  // page was handed to a running instance or after serving ended, 1 when
  // the running instance could not open a page or the port cannot be bound.
  int run();

  // Ends run() as the page's "退出" does; from any thread, at any time.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The heartbeat for an idle limit: a quarter of it, between 0.1 s and 2 s,
// so that a page that went away is noticed well within the limit.
std::chrono::milliseconds heartbeat_for(std::chrono::milliseconds idle_limit);

// The `browser` subcommand: parses [--idle-timeout SECONDS] (default 60),
// runs BrowserMode with the system's opener and the per-user file, and stops
// on a stop request (StopRequestWatch). 64 for bad arguments.
int run_browser_mode(int argc, char** argv);

}  // namespace zf
