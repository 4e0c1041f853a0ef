#include "desktop/src/lib/dispatcher.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/commands.hpp"

namespace zf {
namespace {

void answer(const Responder& respond, const CommandOutcome& outcome, const DispatchEnvironment& env) {
  if (!outcome) {
    respond(CommandReply{ReplyKind::Failure, to_json_text(to_json(outcome.error()))});
    return;
  }
  respond(CommandReply{ReplyKind::Success, outcome->json_text});
  // Diagnostic lines follow the answer and never affect it.
  if (env.log) {
    for (const auto& line : outcome->log_lines) env.log(line);
  }
}

void reject(const Responder& respond, std::string text) {
  respond(CommandReply{ReplyKind::Rejection, std::move(text)});
}

// Runs an update command body as a task; the task answers the responder.
void run_as_task(const DispatchEnvironment& env, Responder respond,
                 std::function<CommandOutcome(const EventSink&)> body) {
  auto task = [respond = std::move(respond), body = std::move(body), env]() {
    answer(respond, body(env.emit), env);
  };
  if (env.spawn_task) {
    env.spawn_task(std::move(task));
  } else {
    task();
  }
}

}  // namespace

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
    answer(respond, run_core_info(), env);
  } else if (name == "steam_root") {
    answer(respond, run_steam_root(), env);
  } else if (name == "library") {
    answer(respond, run_library(), env);
  } else if (name == "collections") {
    answer(respond, run_collections(), env);
  } else if (name == "game_achievements") {
    auto appid = decode_u32(args, name, "appid");
    if (!appid) return reject(respond, appid.error()), true;
    answer(respond, run_game_achievements(*appid), env);
  } else if (name == "achievement_overview") {
    answer(respond, run_achievement_overview(), env);
  } else if (name == "game_badges") {
    auto appid = decode_u32(args, name, "appid");
    if (!appid) return reject(respond, appid.error()), true;
    answer(respond, run_game_badges(*appid), env);
  } else if (name == "steam_names") {
    auto ids = decode_u32_list(args, name, "ids");
    if (!ids) return reject(respond, ids.error()), true;
    answer(respond, run_steam_names(*ids), env);
  } else if (name == "platforms") {
    auto gog = decode_optional_text(args, name, "gogUsername");
    if (!gog) return reject(respond, gog.error()), true;
    answer(respond, run_platforms(*gog), env);
  } else if (name == "import_platforms") {
    auto paths = decode_text_list(args, name, "paths");
    if (!paths) return reject(respond, paths.error()), true;
    auto gog = decode_optional_text(args, name, "gogUsername");
    if (!gog) return reject(respond, gog.error()), true;
    answer(respond, run_import_platforms(*paths, *gog), env);
  } else if (name == "open_external") {
    auto url = decode_text(args, name, "url");
    if (!url) return reject(respond, url.error()), true;
    answer(respond, run_open_external(*url, env.open_url), env);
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
