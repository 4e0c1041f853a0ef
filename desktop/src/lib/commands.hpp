#pragma once
// Bodies of the commands, called by the dispatcher with arguments
// already decoded. Each returns its result (as JSON text, plus the diagnostic
// lines to write after success) or a CommandError; none answers a responder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/command_error.hpp"
#include "core/util/json.hpp"
#include "core/util/result.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/launch_game.hpp"

namespace zf {

struct CommandSuccess {
  std::string json_text;
  std::vector<std::string> log_lines;
  // Set instead of json_text by a body whose answer is megabytes: writes the
  // answer's text in pieces, in order. The dispatcher hands the pieces to
  // DispatchEnvironment::write_answer where the front has one, and joins them
  // into the reply's text (about json_size_hint bytes) for the others.
  AnswerWriter write_json;
  std::size_t json_size_hint = 0;
};

using CommandOutcome = Expected<CommandSuccess, CommandError>;

inline CommandSuccess success_of(const Json& value, std::vector<std::string> log_lines = {}) {
  return CommandSuccess{to_json_text(value), std::move(log_lines)};
}

// Every body has the same shape, `CommandOutcome run_NAME(const Args&, const
// DispatchEnvironment&)`, so that its row in command_table.cpp is one line.
// Each argument type has a decoder `decode_..._args(args, command_name)`
// whose failure is the plain rejection text (args.hpp builds it).

// For the commands that take no arguments; whatever the object holds is
// ignored.
struct NoArgs {};
Expected<NoArgs, std::string> decode_no_args(const Json& args, std::string_view command);

struct AppidArgs {
  std::uint32_t appid;
};
Expected<AppidArgs, std::string> decode_appid_args(const Json& args, std::string_view command);

struct SteamNamesArgs {
  std::vector<std::uint32_t> ids;
};
Expected<SteamNamesArgs, std::string> decode_steam_names_args(const Json& args, std::string_view command);

// What the platform commands answer: the array of records, or, asked for
// with `withNotes`, the object {"games": [...], "notes": [...]} whose notes,
// each {"text": ..., "kind": "info" | "warning"}, tell the user what a source
// gave or could not deliver.
enum class PlatformsAnswer { GamesOnly, WithNotes };

struct PlatformsArgs {
  std::optional<std::string> gog_username;
  PlatformsAnswer answer = PlatformsAnswer::GamesOnly;
};
Expected<PlatformsArgs, std::string> decode_platforms_args(const Json& args, std::string_view command);

struct ImportPlatformsArgs {
  std::vector<std::string> paths;
  std::optional<std::string> gog_username;
  PlatformsAnswer answer = PlatformsAnswer::GamesOnly;
};
Expected<ImportPlatformsArgs, std::string> decode_import_platforms_args(const Json& args, std::string_view command);

struct OpenExternalArgs {
  std::string url;
};
Expected<OpenExternalArgs, std::string> decode_open_external_args(const Json& args, std::string_view command);

// A launch request, or the CommandError its arguments already give (both
// appid and mediaKey), which the body answers.
struct LaunchGameArgs {
  Expected<LaunchRequest, CommandError> request;
};
Expected<LaunchGameArgs, std::string> decode_launch_game_args(const Json& args, std::string_view command);

// A partial settings object (settings_file.hpp), accepted by
// check_settings_changes.
struct SettingsChangesArgs {
  Json changes;
};
Expected<SettingsChangesArgs, std::string> decode_settings_changes_args(const Json& args, std::string_view command);

struct UpdateChannelArgs {
  std::optional<std::string> channel;
};
Expected<UpdateChannelArgs, std::string> decode_update_channel_args(const Json& args, std::string_view command);

CommandOutcome run_core_info(const NoArgs&, const DispatchEnvironment&);
CommandOutcome run_steam_root(const NoArgs&, const DispatchEnvironment&);
CommandOutcome run_library(const NoArgs&, const DispatchEnvironment&);
CommandOutcome run_collections(const NoArgs&, const DispatchEnvironment&);
CommandOutcome run_library_sources(const NoArgs&, const DispatchEnvironment&);
CommandOutcome run_steam_accounts(const NoArgs&, const DispatchEnvironment&);
CommandOutcome run_storage(const NoArgs&, const DispatchEnvironment&);
CommandOutcome run_screenshots(const AppidArgs& args, const DispatchEnvironment&);
CommandOutcome run_game_achievements(const AppidArgs& args, const DispatchEnvironment&);
CommandOutcome run_achievement_overview(const NoArgs&, const DispatchEnvironment&);
CommandOutcome run_game_badges(const AppidArgs& args, const DispatchEnvironment&);
CommandOutcome run_steam_names(const SteamNamesArgs& args, const DispatchEnvironment&);
CommandOutcome run_platforms(const PlatformsArgs& args, const DispatchEnvironment&);
CommandOutcome run_import_platforms(const ImportPlatformsArgs& args, const DispatchEnvironment&);
// Hands the checked address to env.open_url.
CommandOutcome run_open_external(const OpenExternalArgs& args, const DispatchEnvironment& env);
// Uses env.open_url and env.scheme_handler.
CommandOutcome run_launch_game(const LaunchGameArgs& args, const DispatchEnvironment& env);
// The whole settings object, and a change of it; a chosen Steam folder that
// does not look like Steam's is refused with invalid_steam_root.
CommandOutcome run_settings(const NoArgs&, const DispatchEnvironment&);
CommandOutcome run_update_settings(const SettingsChangesArgs& args, const DispatchEnvironment&);
// Shows the demo machine until the program ends (steam_root_setting.hpp);
// answers as steam_root does, with the source "demo".
CommandOutcome run_open_demo(const NoArgs&, const DispatchEnvironment&);
// The update commands run on a task; env.emit carries progress events.
CommandOutcome run_check_update(const UpdateChannelArgs& args, const DispatchEnvironment& env);
CommandOutcome run_install_update(const UpdateChannelArgs& args, const DispatchEnvironment& env);

}  // namespace zf
