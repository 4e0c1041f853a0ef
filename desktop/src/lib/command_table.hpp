#pragma once
// The one list of native commands. Every command is one row: its name, the
// lane it runs on, how its arguments are decoded, its body and, for the
// commands scripts could already reach that way, its old GET route. The
// dispatcher, the lanes, the loopback server's GET routes, the argument fuzz
// target and `zenfold --help` all read this table; the rows themselves are in
// command_table.cpp.
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/util/json.hpp"
#include "core/util/result.hpp"
#include "desktop/src/lib/command_lanes.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/dispatcher.hpp"

namespace zf {

// Decoded query parameters (the same shape as the HTTP library's).
using QueryParams = std::multimap<std::string, std::string>;

// A command's old GET route, kept for scripts: the path and how its query
// becomes the command's argument object. A row without a path has no GET
// route. A path without `args_of` names a route that is gone: GET on it is
// answered 405, as any method the command does not take.
struct ScriptRoute {
  std::string_view path;
  Json (*args_of)(const QueryParams& params) = nullptr;
};

// Where a command's body runs once its lane has taken it up.
enum class CommandRuns {
  OnItsLane,
  // On a task of its own (DispatchEnvironment::spawn_task), which answers the
  // responder itself: the update commands, which may take minutes.
  OnATask,
};

// A command whose arguments are decoded, ready to run its body.
using PreparedCommand = std::function<CommandOutcome(const DispatchEnvironment& env)>;

struct CommandRow {
  std::string_view name;
  CommandLane lane;
  // One line for `zenfold --help`.
  std::string_view summary;
  // Decodes the argument object (`name` goes into the rejection text) and
  // binds the body to the result; a failure is the plain rejection text.
  std::function<Expected<PreparedCommand, std::string>(const Json& args)> prepare;
  ScriptRoute route;
  CommandRuns runs = CommandRuns::OnItsLane;
};

// Every command, in the order `zenfold --help` lists them.
std::span<const CommandRow> command_table();

// The row named `name`, byte for byte; none for any other name.
const CommandRow* find_command(std::string_view name);

// A row from a decoder and a body of matching argument type: the decoder is
// `Expected<Args, std::string> decode(const Json& args, std::string_view name)`,
// the body `CommandOutcome run(const Args&, const DispatchEnvironment&)`.
template <typename Args>
CommandRow command_row(std::string_view name, CommandLane lane, std::string_view summary,
                       Expected<Args, std::string> (*decode)(const Json&, std::string_view),
                       CommandOutcome (*body)(const Args&, const DispatchEnvironment&), ScriptRoute route = {},
                       CommandRuns runs = CommandRuns::OnItsLane) {
  auto prepare = [name, decode, body](const Json& args) -> Expected<PreparedCommand, std::string> {
    auto decoded = decode(args, name);
    if (!decoded) return make_unexpected(std::move(decoded.error()));
    return PreparedCommand([body, decoded = std::move(*decoded)](const DispatchEnvironment& env) {
      return body(decoded, env);
    });
  };
  return CommandRow{name, lane, summary, std::move(prepare), route, runs};
}

}  // namespace zf
