#include "desktop/src/lib/cli.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <optional>

#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/command_table.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/system_opener.hpp"

namespace zf {

std::string usage_text() {
  std::string text =
         "Zenfold · 禅叠馆 — local game-library manager\n"
         "\n"
         "Usage:\n"
         "  zenfold                      open the window\n"
         "  zenfold --demo               open the window on the bundled demo machine\n"
         "  zenfold invoke NAME [ARGS]   run one command; ARGS is a JSON object (default {})\n"
         "  zenfold serve [--port N]     serve the page and the /v1/ API on 127.0.0.1 (default port 8787);\n"
         "                               prints the address to open, valid once (a new token every start)\n"
         "  zenfold serve --dev          the same, also accepting the fixed development token\n"
         "  zenfold browser              open the page in the default browser, served by this process\n"
         "                               until no page has been open for 60 s (--idle-timeout SECONDS)\n"
         "                               or a page quits; a second start opens a new page on the first\n"
         "  zenfold --version            print the application version\n"
         "  zenfold --help               print this text\n"
         "\n"
         "invoke prints the result's JSON (exit 0), the error envelope (exit 1) or a rejection text\n"
         "(exit 2) on standard output; diagnostic lines and events go to standard error.\n";
  text += "\nCommands (lane; the old GET route of zenfold serve, where there is one):\n";
  for (const CommandRow& row : command_table()) {
    const std::string_view lane = row.lane == CommandLane::Network ? "network" : "local";
    const std::string route = row.route.args_of ? fmt::format("; GET {}", row.route.path) : "";
    text += fmt::format("  {:<22}{} ({}{})\n", row.name, row.summary, lane, route);
  }
  return text;
}

int run_invoke(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.size() > 2) {
    std::fputs("usage: zenfold invoke NAME [ARGS]\n", stderr);
    return 64;
  }
  const std::string& name = arguments[0];
  Json args = Json::object();
  if (arguments.size() == 2) {
    const std::string& text = arguments[1];
    auto parsed = text.find_first_not_of(" \t\r\n") == std::string::npos
                      ? Expected<Json, ArgsTextError>(make_unexpected(ArgsTextError{ArgsTextError::Kind::NotAnObject, {}}))
                      : parse_args_text(text, name);
    if (!parsed && parsed.error().kind == ArgsTextError::Kind::TooDeep) {
      write_line_quietly(stdout, parsed.error().rejection);
      return 2;
    }
    if (!parsed) {
      std::fputs("zenfold invoke: ARGS must be the JSON text of an object\n", stderr);
      return 64;
    }
    args = std::move(*parsed);
  }
  DispatchEnvironment env;
  env.log = [](std::string_view line) { write_line_quietly(stderr, line); };
  env.emit = [](std::string_view event, const std::string& payload) {
    write_line_quietly(stderr, fmt::format("{} {}", event, payload));
  };
  env.open_url = open_with_system_handler;
  // Update tasks run on the calling thread here: the command line waits for
  // the answer anyway.
  env.spawn_task = [](std::function<void()> task) { task(); };
  // Large answers go to standard output as they are written.
  bool answer_begun = false;
  env.write_answer = [&answer_begun](std::string_view piece) {
    answer_begun = true;
    std::fwrite(piece.data(), 1, piece.size(), stdout);
  };

  std::optional<CommandReply> reply;
  const bool handled = dispatch_command(name, args, [&reply](CommandReply r) { reply = std::move(r); }, env);
  if (!handled) {
    write_line_quietly(stdout, command_not_found_text(name));
    return 2;
  }
  if (!reply) {
    write_line_quietly(stdout, "command gave no answer");
    return 2;
  }
  if (reply->written) {
    write_line_quietly(stdout, "");
  } else {
    // An answer that failed while being written ends its line first.
    if (answer_begun) std::fputc('\n', stdout);
    write_line_quietly(stdout, reply->text);
  }
  switch (reply->kind) {
    case ReplyKind::Success:
      return 0;
    case ReplyKind::Failure:
      return 1;
    case ReplyKind::Rejection:
      return 2;
  }
  return 2;
}

}  // namespace zf
