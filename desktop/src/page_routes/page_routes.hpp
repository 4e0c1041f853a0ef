#pragma once
// The routes every host of the page answers (HOSTS.md beside the window's
// code): the commands, the update progress, the windows' own operations, the
// cover pictures and the page's files. Plain C++ without a display or an HTTP
// library: a host turns its request into an PageRequest and writes the
// PageResponse back. A host's own checks (the loopback server's token, Host
// and Origin) happen before, at its edge.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/util/json.hpp"
#include "desktop/src/lib/command_lanes.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/file_dialog.hpp"
#include "desktop/src/lib/deadline_timer.hpp"
#include "desktop/src/updater/update_progress_log.hpp"

namespace zf {

class EarlyCommand;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct PageRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // without query, as requested: "/v1/commands/library"
  std::string query;   // the text after "?", empty when none
  HttpHeaders headers;
  std::string body;
  // Asked before a queued command starts: true once the caller has gone (its
  // connection closed). Empty where the host cannot tell: the loopback
  // server fills it on Linux (loopback_edge.hpp), the windows and the
  // loopback server on Windows cannot tell.
  std::function<bool()> caller_gone;
};

struct PageResponse {
  int status = 200;
  std::string content_type;
  HttpHeaders headers;  // besides Content-Type
  std::string body;
};

// Answered exactly once, on the calling thread or on a worker.
using PageResponder = std::function<void(PageResponse)>;

// The windows' dialogs: "open_file_dialog", "message" or "confirm" with the
// request's options object (HOSTS.md). Called on the thread that called
// PageRoutes::handle; answers `respond` with a JSON value text once the user
// has chosen.
using WindowDialogs = std::function<void(std::string_view op, const Json& options, std::function<void(std::string json)> respond)>;

// The system's open-file dialog of a host without a window (the browser
// mode): answers once the user has closed it. Called on the request's
// thread, which it may block until then; `caller_gone` as in PageRequest.
using SystemFileDialog =
    std::function<FileDialogAnswer(const FileDialogRequest& request, const std::function<bool()>& caller_gone)>;

struct PageRoutesOptions {
  // Sent with every page file.
  std::string content_security_policy;
  // check_update and install_update exist (not under `zenfold serve`).
  bool updates = true;
  // The windows' operations; without them "/v1/shell/" answers 404, but for
  // "open_file_dialog" when `file_dialog` is set.
  WindowDialogs dialogs;
  // Without `dialogs`: serves "open_file_dialog" alone, one dialog at a
  // time (409 "dialog_open" while one is open), 503 "dialog_unavailable"
  // when there is no dialog to show.
  SystemFileDialog file_dialog;
  // The application version the "version" operation answers.
  std::string app_version;
  // Hands a URL to the default handler (open_external, "open_url",
  // open_externally); run on a worker, never on the caller's thread of
  // handle().
  Opener open_url;
  // Whether a URL scheme has a program registered; empty asks the system.
  std::function<SchemeHandler(std::string_view scheme)> scheme_handler;
  // Takes the page's first library request (early_command.hpp); may be null.
  std::shared_ptr<EarlyCommand> early_library;
  // How long a command may take from its arrival (tests shorten it).
  std::chrono::milliseconds command_budget = kCommandBudget;
  // A "[Zenfold] answered <command>" line for every command answered (the
  // start-up measurement waits for it).
  bool log_answers = false;
  // Called once install_update has answered a successful install (the
  // browser mode then hands over to the new version); may be empty.
  std::function<void()> after_install;
};

// The reply of a command whose budget ended before it answered.
CommandReply timeout_reply(std::string_view command, std::chrono::milliseconds budget);

// The largest request body accepted.
inline constexpr std::size_t kRequestBodyLimit = 1u << 20;

class PageRoutes {
 public:
  explicit PageRoutes(PageRoutesOptions options);
  ~PageRoutes();
  PageRoutes(const PageRoutes&) = delete;
  PageRoutes& operator=(const PageRoutes&) = delete;

  // Answers one request. Callable from any thread, concurrently. Commands and
  // covers are answered from workers; the page's files, the progress and
  // refusals before the call returns.
  void handle(PageRequest request, PageResponder respond);

  // Runs one command on its lane; `done` gets the reply, or nothing for an
  // unknown name, exactly once. Every command but install_update is answered
  // within the command budget of its arrival: when its work has not answered by
  // then, `done` gets the "timeout" error, and a job still queued when every
  // caller waiting for it has gone (`caller_gone`, or past the budget) is not
  // run. A network command identical to one queued or running (the same
  // name and argument text) waits for that one's answer instead of running
  // again; local commands keep their arrival order.
  void run_command(std::string name, Json args, std::function<bool()> caller_gone,
                   std::function<void(std::optional<CommandReply>)> done);

  UpdateProgressLog& progress() { return progress_; }

  // Hands `url` to the opener (PageRoutesOptions::open_url) on a worker and
  // returns at once: a window's event handlers call it and must not wait
  // for the opener, which may run a nested message loop or a helper
  // program. A link that cannot be opened has no visible effect, as in a
  // browser. Callable from any thread.
  void open_externally(std::string url);

 private:
  struct Waiter;
  struct Flight;

  // Hands `reply` to every waiter of the flight `key` and forgets it.
  void finish(const std::string& key, const std::shared_ptr<Flight>& flight, std::optional<CommandReply> reply);
  // True (and the flight forgotten) when no waiter of it is left.
  bool abandoned(const std::string& key, const std::shared_ptr<Flight>& flight);

  void handle_command(std::string_view name, PageRequest request, PageResponder respond);
  void handle_shell(std::string_view op, const PageRequest& request, PageResponder respond);
  void handle_system_file_dialog(const PageRequest& request, PageResponder respond);
  void handle_cover(PageRequest request, PageResponder respond);
  // A screenshot of the chosen account (screenshot_route.hpp) or another
  // launcher's cover (launcher_cover_route.hpp), on the covers' workers.
  void handle_private_picture(PageRequest request, PageResponder respond);
  void handle_page(const PageRequest& request, PageResponder respond);

  PageRoutesOptions options_;
  UpdateProgressLog progress_;
  DispatchEnvironment environment_;
  // True while the system's file dialog is open.
  std::atomic<bool> file_dialog_open_{false};
  // The network commands queued or running, by name and argument text.
  std::mutex flights_lock_;
  std::map<std::string, std::shared_ptr<Flight>> flights_;
  // Answers "timeout" to a waiter whose budget has ended.
  DeadlineTimer deadlines_;
  // Reads cover pictures off the callers' threads.
  WorkerPool covers_;
  // Runs the opener off the callers' threads ("open_url", open_externally).
  WorkerPool openers_;
  // Declared last: its threads are joined before anything they use goes.
  CommandLanes lanes_;
};

// The response for a command's reply: 200 with the result; the CommandError
// object with 400 ("invalid"), 504 ("timeout") or 500; a rejection text as a
// JSON string with 400.
PageResponse command_response(const CommandReply& reply);

// A response whose body is JSON text.
PageResponse json_response(int status, std::string body);

// True for the pictures only the page's own session may see: a player's
// screenshots and the covers other launchers keep on this computer. Under
// "/v1/", so every host checks them as commands; the loopback server also
// refuses them to other sites.
bool is_private_picture_path(std::string_view path);

// The value of a header (name compared without regard to ASCII case), or empty.
std::string_view header_value(const HttpHeaders& headers, std::string_view name);

}  // namespace zf
