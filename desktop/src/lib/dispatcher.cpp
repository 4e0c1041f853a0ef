#include "desktop/src/lib/dispatcher.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <utility>

#include "core/util/skipped_files.hpp"
#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/settings_file.hpp"

namespace zf {
namespace {

// Runs a command body; whatever it throws becomes the "internal_error"
// answer, so no failure inside a command ends the process.
template <typename Body>
CommandOutcome guarded(Body&& body) {
  try {
    return body();
  } catch (const std::exception& error) {
    return make_unexpected(internal_error(error.what()));
  } catch (...) {
    return make_unexpected(internal_error("未知异常"));
  }
}

void answer(const Responder& respond, const CommandOutcome& outcome, const DispatchEnvironment& env) {
  if (!outcome) {
    respond(CommandReply{ReplyKind::Failure, to_json_text(to_json(outcome.error()))});
    return;
  }
  respond(CommandReply{ReplyKind::Success, outcome->json_text});
  // Diagnostic lines follow the answer and never affect it.
  if (env.log) {
    try {
      for (const auto& line : outcome->log_lines) env.log(line);
    } catch (...) {
    }
  }
}

// Runs the body, answers, and then names every file the body's readers left
// out, one diagnostic line each, whether the command succeeded or not.
template <typename Body>
void run_and_answer(const Responder& respond, Body&& body, const DispatchEnvironment& env) {
  SkippedFiles skipped;
  const CommandOutcome outcome = [&] {
    const SkippedFilesScope scope(&skipped);
    return guarded(std::forward<Body>(body));
  }();
  answer(respond, outcome, env);
  if (!env.log) return;
  try {
    for (const auto& line : skipped.lines()) env.log("[Zenfold] " + line);
  } catch (...) {
  }
}

void reject(const Responder& respond, std::string text) {
  respond(CommandReply{ReplyKind::Rejection, std::move(text)});
}

// Runs an update command body as a task; the task answers the responder.
void run_as_task(const DispatchEnvironment& env, Responder respond,
                 std::function<CommandOutcome(const EventSink&)> body) {
  auto task = [respond = std::move(respond), body = std::move(body), env]() {
    run_and_answer(respond, [&] { return body(env.emit); }, env);
  };
  if (env.spawn_task) {
    env.spawn_task(std::move(task));
  } else {
    task();
  }
}

}  // namespace

CommandError internal_error(std::string_view what) { return CommandError{"internal_error", fmt::format("内部错误：{}", what)}; }

std::string command_not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

void write_line_quietly(std::FILE* stream, std::string_view line) {
  if (!stream) return;
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
  std::clearerr(stream);
}

bool dispatch_command(std::string_view name, const Json& args, Responder respond, const DispatchEnvironment& env) {
  if (name == "core_info") {
    run_and_answer(respond, [&] { return run_core_info(); }, env);
  } else if (name == "steam_root") {
    run_and_answer(respond, [&] { return run_steam_root(); }, env);
  } else if (name == "library") {
    run_and_answer(respond, [&] { return run_library(); }, env);
  } else if (name == "collections") {
    run_and_answer(respond, [&] { return run_collections(); }, env);
  } else if (name == "game_achievements") {
    auto appid = decode_u32(args, name, "appid");
    if (!appid) return reject(respond, appid.error()), true;
    run_and_answer(respond, [&] { return run_game_achievements(*appid); }, env);
  } else if (name == "achievement_overview") {
    run_and_answer(respond, [&] { return run_achievement_overview(); }, env);
  } else if (name == "game_badges") {
    auto appid = decode_u32(args, name, "appid");
    if (!appid) return reject(respond, appid.error()), true;
    run_and_answer(respond, [&] { return run_game_badges(*appid); }, env);
  } else if (name == "steam_names") {
    auto ids = decode_u32_list(args, name, "ids");
    if (!ids) return reject(respond, ids.error()), true;
    run_and_answer(respond, [&] { return run_steam_names(*ids); }, env);
  } else if (name == "platforms") {
    auto gog = decode_optional_text(args, name, "gogUsername");
    if (!gog) return reject(respond, gog.error()), true;
    auto with_notes = decode_optional_flag(args, name, "withNotes");
    if (!with_notes) return reject(respond, with_notes.error()), true;
    run_and_answer(respond, [&] { return run_platforms(*gog, notes_form(*with_notes)); }, env);
  } else if (name == "import_platforms") {
    auto paths = decode_text_list(args, name, "paths");
    if (!paths) return reject(respond, paths.error()), true;
    auto gog = decode_optional_text(args, name, "gogUsername");
    if (!gog) return reject(respond, gog.error()), true;
    auto with_notes = decode_optional_flag(args, name, "withNotes");
    if (!with_notes) return reject(respond, with_notes.error()), true;
    run_and_answer(respond, [&] { return run_import_platforms(*paths, *gog, notes_form(*with_notes)); }, env);
  } else if (name == "open_external") {
    auto url = decode_text(args, name, "url");
    if (!url) return reject(respond, url.error()), true;
    run_and_answer(respond, [&] { return run_open_external(*url, env.open_url); }, env);
  } else if (name == "launch_game") {
    auto decoded = decode_launch_request(args);
    if (const auto* text = std::get_if<std::string>(&decoded)) return reject(respond, *text), true;
    run_and_answer(respond, [&]() -> CommandOutcome {
      if (const auto* error = std::get_if<CommandError>(&decoded)) return make_unexpected(*error);
      return run_launch_game(std::get<LaunchRequest>(decoded), LaunchSystem{env.open_url, env.scheme_handler});
    }, env);
  } else if (name == "settings") {
    run_and_answer(respond, [&] { return run_settings(); }, env);
  } else if (name == "update_settings") {
    if (auto checked = check_settings_changes(args); !checked) {
      return reject(respond, invalid_args_text(checked.error().first, name, checked.error().second)), true;
    }
    run_and_answer(respond, [&] { return run_update_settings(args); }, env);
  } else if (name == "check_update" || name == "install_update") {
    auto channel = decode_optional_text(args, name, "channel");
    if (!channel) return reject(respond, channel.error()), true;
    const bool install = name == "install_update";
    run_as_task(env, std::move(respond), [install, channel = *channel](const EventSink& emit) {
      return install ? run_install_update(channel, emit) : run_check_update(channel, emit);
    });
  } else {
    return false;
  }
  return true;
}

}  // namespace zf
