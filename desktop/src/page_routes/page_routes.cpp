#include "desktop/src/page_routes/page_routes.hpp"

#include <fmt/format.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <utility>

#include "core/util/memory.hpp"
#include "core/util/utf8.hpp"
#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/cover_route.hpp"
#include "desktop/src/lib/screenshot_route.hpp"
#include "desktop/src/lib/early_command.hpp"
#include "desktop/src/lib/launcher_cover_route.hpp"
#include "desktop/src/lib/system_opener.hpp"
#include "desktop/src/page/page_files.hpp"

namespace zf {
namespace {

constexpr std::string_view kCommandsPrefix = "/v1/commands/";
constexpr std::string_view kShellPrefix = "/v1/shell/";
constexpr std::string_view kFileDialogOp = "open_file_dialog";
constexpr std::string_view kProgressPath = "/v1/update/progress";
constexpr std::string_view kUpdateProgressEvent = "zf-update-progress";
constexpr const char* kJson = "application/json";
constexpr const char* kText = "text/plain; charset=utf-8";
constexpr std::size_t kPageFileLimit = 64u << 20;
constexpr unsigned kCoverThreads = 2;
// An opener may take seconds (xdg-open waits for its helper); two let a
// second link open meanwhile.
constexpr unsigned kOpenerThreads = 2;

std::string json_string(std::string_view text) { return to_json_text(Json(std::string(text))); }

PageResponse error_body(int status, std::string_view code, std::string_view detail) {
  Json body = Json::object();
  body["error"] = code;
  body["detail"] = detail;
  return json_response(status, to_json_text(body));
}

PageResponse not_found(std::string_view path) {
  return error_body(404, "not_found", fmt::format("没有这个接口：{}", path));
}

PageResponse method_not_allowed(std::string_view allowed) {
  return error_body(405, "method_not_allowed", fmt::format("只支持 {} 请求", allowed));
}

bool is_read(std::string_view method) { return method == "GET" || method == "HEAD"; }

bool is_update_command(std::string_view name) { return name == "check_update" || name == "install_update"; }

// The request body as an argument object: empty means {}, anything but an
// object is refused with the text the page shows.
Expected<Json, PageResponse> body_object(const std::string& body, std::string_view command) {
  if (body.size() > kRequestBodyLimit) return make_unexpected(json_response(413, json_string("request body too large")));
  auto parsed = parse_args_text(body, command);
  if (!parsed && parsed.error().kind == ArgsTextError::Kind::TooDeep) {
    return make_unexpected(json_response(400, json_string(parsed.error().rejection)));
  }
  if (!parsed) return make_unexpected(json_response(400, json_string("request body is not a JSON object")));
  return std::move(*parsed);
}

std::uint64_t after_parameter(std::string_view query) {
  while (!query.empty()) {
    const auto end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    if (pair.starts_with("after=")) {
      const std::string_view digits = pair.substr(6);
      std::uint64_t value = 0;
      const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      return error == std::errc() && last == digits.data() + digits.size() ? value : 0;
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return 0;
}

}  // namespace

PageResponse json_response(int status, std::string body) {
  return PageResponse{status, kJson, {{"Cache-Control", "no-store"}}, std::move(body)};
}

PageResponse command_response(const CommandReply& reply) {
  switch (reply.kind) {
    case ReplyKind::Success:
      return json_response(200, reply.text);
    case ReplyKind::Failure: {
      const Json error = Json::parse(reply.text, nullptr, false);
      const Json code = error.is_object() ? error.value("code", Json()) : Json();
      return json_response(code == Json("invalid") ? 400 : code == Json("timeout") ? 504 : 500, reply.text);
    }
    case ReplyKind::Rejection:
      return json_response(400, json_string(reply.text));
  }
  return json_response(500, json_string("unknown reply"));
}

CommandReply timeout_reply(std::string_view command, std::chrono::milliseconds budget) {
  const CommandError error{"timeout", fmt::format("命令 {} 没有在 {} 秒内完成", command,
                                                  std::chrono::duration_cast<std::chrono::seconds>(budget).count())};
  return CommandReply{ReplyKind::Failure, to_json_text(to_json(error))};
}

bool is_private_picture_path(std::string_view path) {
  return path.starts_with(kScreenshotRoutePrefix) || path.starts_with(kLauncherCoverRoutePrefix);
}

std::string_view header_value(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (ascii_iequals(key, name)) return value;
  }
  return {};
}

PageRoutes::PageRoutes(PageRoutesOptions options) : options_(std::move(options)), covers_(kCoverThreads), openers_(kOpenerThreads) {
  environment_.log = [](std::string_view line) { write_line_quietly(stdout, line); };
  // Update commands run on the worker of the network lane that took them.
  environment_.spawn_task = [](std::function<void()> task) { task(); };
  environment_.emit = [this](std::string_view event, const std::string& payload) {
    if (event == kUpdateProgressEvent) progress_.add(payload);
  };
  environment_.open_url = options_.open_url;
  environment_.scheme_handler = options_.scheme_handler;
}

PageRoutes::~PageRoutes() = default;

void PageRoutes::open_externally(std::string url) {
  if (!options_.open_url) return;
  openers_.post([this, url = std::move(url)] {
    auto opened = options_.open_url(url);
    if (!opened) write_line_quietly(stderr, fmt::format("[Zenfold] 无法打开链接：{}", opened.error()));
  });
}

void PageRoutes::handle(PageRequest request, PageResponder respond) {
  const std::string path = request.path;
  if (path.starts_with(kCommandsPrefix)) {
    if (request.method != "POST") return respond(method_not_allowed("POST"));
    return handle_command(std::string_view(path).substr(kCommandsPrefix.size()), std::move(request), std::move(respond));
  }
  if (path.starts_with(kShellPrefix)) {
    const std::string_view op = std::string_view(path).substr(kShellPrefix.size());
    const bool system_dialog = !options_.dialogs && options_.file_dialog && op == kFileDialogOp;
    if (!options_.dialogs && !system_dialog) return respond(not_found(path));
    if (request.method != "POST") return respond(method_not_allowed("POST"));
    if (system_dialog) return handle_system_file_dialog(request, std::move(respond));
    return handle_shell(op, request, std::move(respond));
  }
  if (path == kProgressPath && options_.updates) {
    if (!is_read(request.method)) return respond(method_not_allowed("GET"));
    return respond(json_response(200, progress_.since(after_parameter(request.query))));
  }
  if (is_private_picture_path(path)) {
    if (!is_read(request.method)) return respond(method_not_allowed("GET"));
    return handle_private_picture(std::move(request), std::move(respond));
  }
  if (path.starts_with("/v1/")) return respond(not_found(path));
  if (is_cover_path(path)) {
    if (!is_read(request.method)) return respond(method_not_allowed("GET"));
    return handle_cover(std::move(request), std::move(respond));
  }
  if (!is_read(request.method)) return respond(PageResponse{405, kText, {}, "Method Not Allowed"});
  handle_page(request, std::move(respond));
}

void PageRoutes::handle_command(std::string_view name, PageRequest request, PageResponder respond) {
  auto args = body_object(request.body, name);
  if (!args) return respond(std::move(args.error()));
  const std::string command(name);
  if (!options_.updates && is_update_command(command)) {
    return respond(json_response(404, json_string(command_not_found_text(command))));
  }
  run_command(command, std::move(*args), std::move(request.caller_gone),
              [command, respond = std::move(respond)](std::optional<CommandReply> reply) {
                respond(reply ? command_response(*reply)
                              : json_response(404, json_string(command_not_found_text(command))));
              });
}

// One caller waiting for a command's answer.
struct PageRoutes::Waiter {
  std::function<void(std::optional<CommandReply>)> done;
  std::function<bool()> caller_gone;
  CommandClock::time_point deadline;
  std::atomic<bool> answered{false};

  // Hands over the answer unless one was handed over already.
  void answer(std::optional<CommandReply> reply) {
    if (!answered.exchange(true)) done(std::move(reply));
  }
  bool gone() const { return answered || CommandClock::now() >= deadline || (caller_gone && caller_gone()); }
};

// A command queued or running, and everyone waiting for it.
struct PageRoutes::Flight {
  std::vector<std::shared_ptr<Waiter>> waiters;  // guarded by flights_lock_
};

void PageRoutes::run_command(std::string name, Json args, std::function<bool()> caller_gone,
                            std::function<void(std::optional<CommandReply>)> done) {
  if (!options_.updates && is_update_command(name)) return done(std::nullopt);
  // install_update runs as long as its download takes; the page polls its
  // progress instead of waiting on a time-out.
  const bool install = name == "install_update";
  auto waiter = std::make_shared<Waiter>();
  waiter->done = std::move(done);
  waiter->caller_gone = std::move(caller_gone);
  waiter->deadline = install ? CommandClock::time_point::max() : CommandClock::now() + options_.command_budget;
  if (!install) {
    deadlines_.at(waiter->deadline, [weak = std::weak_ptr<Waiter>(waiter), name, budget = options_.command_budget] {
      if (auto late = weak.lock()) late->answer(timeout_reply(name, budget));
    });
  }

  // Only network commands are joined: the local lane answers in arrival
  // order, and a joined request would overtake the ones queued before it.
  auto flight = std::make_shared<Flight>();
  flight->waiters.push_back(waiter);
  std::string key;
  if (lane_of(name) == CommandLane::Network) {
    key = name + '\n' + to_json_text(args);
    std::lock_guard guard(flights_lock_);
    auto [entry, inserted] = flights_.try_emplace(key, flight);
    if (!inserted) {
      entry->second->waiters.push_back(waiter);
      return;
    }
  }

  CommandJob job;
  job.run = [this, name, key, flight, install, args = std::move(args),
             deadline = install ? std::optional<CommandClock::time_point>() : std::optional(waiter->deadline)] {
    if (install) progress_.install_started();
    std::optional<CommandReply> reply;
    const Responder respond = [&reply](CommandReply answer) { reply = std::move(answer); };
    {
      const CommandDeadlineScope scope(deadline);
      // The first library request waits on its lane for the reading begun
      // at start, so answers still come back in the order they were asked for.
      const bool early = options_.early_library && options_.early_library->answer_first(name, args, respond);
      if (!early && !dispatch_command(name, args, respond, environment_)) reply.reset();
    }
    if (install) progress_.install_ended();
    const bool installed = install && reply && reply->kind == ReplyKind::Success;
    finish(key, flight, std::move(reply));
    if (installed && options_.after_install) options_.after_install();
    if (options_.log_answers) write_line_quietly(stdout, "[Zenfold] answered " + name);
    release_free_memory();
  };
  job.abandoned = [this, key, flight] { return abandoned(key, flight); };
  job.drop = [this, key, flight, name] { finish(key, flight, timeout_reply(name, options_.command_budget)); };
  lanes_.post(name, std::move(job));
}

void PageRoutes::finish(const std::string& key, const std::shared_ptr<Flight>& flight,
                       std::optional<CommandReply> reply) {
  std::vector<std::shared_ptr<Waiter>> waiters;
  {
    std::lock_guard guard(flights_lock_);
    const auto entry = key.empty() ? flights_.end() : flights_.find(key);
    if (entry != flights_.end() && entry->second == flight) flights_.erase(entry);
    waiters.swap(flight->waiters);
  }
  for (const auto& waiter : waiters) waiter->answer(reply);
}

bool PageRoutes::abandoned(const std::string& key, const std::shared_ptr<Flight>& flight) {
  std::lock_guard guard(flights_lock_);
  for (const auto& waiter : flight->waiters) {
    if (!waiter->gone()) return false;
  }
  // Forgotten at once, so that a request arriving now runs afresh.
  const auto entry = key.empty() ? flights_.end() : flights_.find(key);
  if (entry != flights_.end() && entry->second == flight) flights_.erase(entry);
  return true;
}

void PageRoutes::handle_shell(std::string_view op, const PageRequest& request, PageResponder respond) {
  auto options = body_object(request.body, op);
  if (!options) return respond(std::move(options.error()));
  const auto text_member = [&options](const char* key) -> std::optional<std::string> {
    const Json value = options->value(key, Json());
    return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
  };
  if (op == "version") return respond(json_response(200, json_string(options_.app_version)));
  if (op == "open_url") {
    const auto url = text_member("url");
    if (!url) return respond(json_response(400, json_string("open_url needs a url")));
    if (!opener_scheme_allowed(*url)) {
      return respond(json_response(400, json_string("only http:, https:, mailto: and tel: links can be opened")));
    }
    if (!options_.open_url) return respond(json_response(400, json_string("no opener")));
    // Answered from the worker once the opener has reported: a window's
    // request handler must not wait for it.
    return openers_.post([this, url = *url, respond = std::move(respond)] {
      auto opened = options_.open_url(url);
      respond(opened ? json_response(200, "null") : json_response(400, json_string(opened.error())));
    });
  }
  if (op == "message" || op == "confirm") {
    if (!text_member("text")) return respond(json_response(400, json_string(fmt::format("{} needs a text", op))));
  } else if (op != "open_file_dialog") {
    return respond(not_found(request.path));
  }
  options_.dialogs(op, *options, [respond = std::move(respond)](std::string json) {
    respond(json_response(200, std::move(json)));
  });
}

void PageRoutes::handle_system_file_dialog(const PageRequest& request, PageResponder respond) {
  auto options = body_object(request.body, "open_file_dialog");
  if (!options) return respond(std::move(options.error()));
  // The system shows one dialog for the program at a time; a second page's
  // request would otherwise wait unseen behind the first.
  if (file_dialog_open_.exchange(true)) {
    return respond(error_body(409, "dialog_open", "选择文件的对话框已经打开了（可能在浏览器窗口后面）"));
  }
  const FileDialogAnswer answer = options_.file_dialog(file_dialog_request(*options), request.caller_gone);
  file_dialog_open_.store(false);
  if (answer.outcome == FileDialogOutcome::Unavailable) {
    return respond(error_body(503, "dialog_unavailable", answer.reason));
  }
  respond(json_response(200, file_dialog_answer_json(answer)));
}

void PageRoutes::handle_cover(PageRequest request, PageResponder respond) {
  covers_.post([path = std::move(request.path), tag = std::string(header_value(request.headers, "If-None-Match")),
                respond = std::move(respond)] {
    CoverReply reply = cover_reply(path, tag);
    PageResponse response{reply.status, reply.content_type, std::move(reply.headers), {}};
    if (reply.status != 304) response.body = std::move(reply.body);
    respond(std::move(response));
  });
}

void PageRoutes::handle_private_picture(PageRequest request, PageResponder respond) {
  covers_.post([path = std::move(request.path), respond = std::move(respond)] {
    if (path.starts_with(kLauncherCoverRoutePrefix)) {
      LauncherCoverReply reply = launcher_cover_reply(path);
      return respond(
          PageResponse{reply.status, std::move(reply.content_type), std::move(reply.headers), std::move(reply.body)});
    }
    ScreenshotReply reply = screenshot_reply(path);
    respond(PageResponse{reply.status, std::move(reply.content_type), std::move(reply.headers), std::move(reply.body)});
  });
}

void PageRoutes::handle_page(const PageRequest& request, PageResponder respond) {
  const auto page = find_page_file(request.path);
  if (!page) return respond(PageResponse{404, kText, {}, "Not Found"});
  auto body = page_file_body(*page, kPageFileLimit);
  if (!body) return respond(PageResponse{500, kText, {}, body.error()});
  const bool immutable = page->file->path.starts_with("/assets/");
  respond(PageResponse{200,
                      std::string(page->content_type),
                      {{"Content-Security-Policy", options_.content_security_policy},
                       {"X-Content-Type-Options", "nosniff"},
                       {"Cache-Control", immutable ? "public, max-age=31536000, immutable" : "no-cache"}},
                      std::move(*body)});
}

}  // namespace zf
