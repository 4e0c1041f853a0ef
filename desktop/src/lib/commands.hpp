#pragma once
// Bodies of the commands, called by the dispatcher with arguments
// already decoded. Each returns its result (as JSON text, plus the diagnostic
// lines to write after success) or a CommandError; none answers a responder.
#include <cstdint>
#include <optional>
#include <string>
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
};

using CommandOutcome = Expected<CommandSuccess, CommandError>;

inline CommandSuccess success_of(const Json& value, std::vector<std::string> log_lines = {}) {
  return CommandSuccess{to_json_text(value), std::move(log_lines)};
}

CommandOutcome run_core_info();
CommandOutcome run_steam_root();
CommandOutcome run_library();
CommandOutcome run_collections();
CommandOutcome run_game_achievements(std::uint32_t appid);
CommandOutcome run_achievement_overview();
CommandOutcome run_game_badges(std::uint32_t appid);
CommandOutcome run_steam_names(const std::vector<std::uint32_t>& ids);
// What the platform commands answer: the array of records, or, asked for
// with `withNotes`, the object {"games": [...], "notes": [...]} whose notes,
// each {"text": ..., "kind": "info" | "warning"}, tell the user what a source
// gave or could not deliver.
enum class PlatformsAnswer { GamesOnly, WithNotes };
inline PlatformsAnswer notes_form(bool with_notes) {
  return with_notes ? PlatformsAnswer::WithNotes : PlatformsAnswer::GamesOnly;
}

CommandOutcome run_platforms(const std::optional<std::string>& gog_username,
                             PlatformsAnswer answer = PlatformsAnswer::GamesOnly);
CommandOutcome run_import_platforms(const std::vector<std::string>& paths,
                                    const std::optional<std::string>& gog_username,
                                    PlatformsAnswer answer = PlatformsAnswer::GamesOnly);
CommandOutcome run_open_external(const std::string& url, const Opener& opener);
CommandOutcome run_launch_game(const LaunchRequest& request, const LaunchSystem& system);
// The whole settings object (settings_file.hpp), and a partial change of it
// already checked by check_settings_changes; a chosen Steam folder that does
// not look like Steam's is refused with invalid_steam_root.
CommandOutcome run_settings();
CommandOutcome run_update_settings(const Json& changes);
// The update commands run on a task; `emit` carries progress events.
CommandOutcome run_check_update(const std::optional<std::string>& channel, const EventSink& emit);
CommandOutcome run_install_update(const std::optional<std::string>& channel, const EventSink& emit);

}  // namespace zf
