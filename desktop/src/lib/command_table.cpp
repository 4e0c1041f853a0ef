#include "desktop/src/lib/command_table.hpp"

#include <vector>

#include "desktop/src/lib/script_routes.hpp"

namespace zf {
namespace {

constexpr CommandLane kLocal = CommandLane::Local;
constexpr CommandLane kNetwork = CommandLane::Network;

// One row per command: name, lane, help line, argument decoder, body, and
// the old GET route where scripts had one. Network commands may wait on
// outside servers; everything that reads only local files is local.
std::vector<CommandRow> make_table() {
  return {
      command_row("core_info", kLocal, "the program's version and stage", decode_no_args, run_core_info,
                  {"/v1/core", no_query_args}),
      command_row("steam_root", kLocal, "the Steam folder found and how", decode_no_args, run_steam_root,
                  {"/v1/steam/root", no_query_args}),
      command_row("library", kLocal, "every game of the Steam library", decode_no_args, run_library,
                  {"/v1/steam/library", no_query_args}),
      command_row("collections", kLocal, "the Steam collections", decode_no_args, run_collections,
                  {"/v1/steam/collections", no_query_args}),
      command_row("library_sources", kLocal, "what the library is made of: the account and its licences",
                  decode_no_args, run_library_sources),
      command_row("steam_accounts", kLocal, "the accounts that logged in to Steam here", decode_no_args,
                  run_steam_accounts),
      command_row("storage", kLocal, "Steam's and the launchers' folders, their drives and the games' sizes",
                  decode_no_args, run_storage),
      command_row("screenshots", kLocal, "one game's screenshots {appid}", decode_appid_args, run_screenshots),
      command_row("game_achievements", kLocal, "one game's achievements {appid}", decode_appid_args,
                  run_game_achievements, {"/v1/steam/achievements", appid_query_args}),
      command_row("achievement_overview", kLocal, "every game with an achievement cache", decode_no_args,
                  run_achievement_overview, {"/v1/steam/achievements/overview", no_query_args}),
      command_row("game_badges", kNetwork, "one game's cards and badges {appid}", decode_appid_args, run_game_badges,
                  {"/v1/steam/badges", appid_query_args}),
      command_row("steam_names", kNetwork, "store names of appids {ids}", decode_steam_names_args, run_steam_names,
                  {"/v1/steam/names", steam_names_query_args}),
      command_row("platforms", kNetwork, "games of the other stores {gogUsername, withNotes}", decode_platforms_args,
                  run_platforms, {"/v1/platforms", platforms_query_args}),
      command_row("import_platforms", kNetwork, "the same with library-export files {paths, gogUsername, withNotes}",
                  decode_import_platforms_args, run_import_platforms,
                  {"/v1/platforms/import", import_platforms_query_args}),
      command_row("open_external", kLocal, "open an allowed https address {url}", decode_open_external_args,
                  run_open_external),
      // Starting a game changes state, so it has no GET route any more: GET
      // /v1/launch is answered 405.
      command_row("launch_game", kLocal,
                  "start, install or show a game, or open a library folder {appid | mediaKey | libraryFolder, action}",
                  decode_launch_game_args, run_launch_game, {"/v1/launch", nullptr}),
      command_row("settings", kLocal, "the settings file's keys and values", decode_no_args, run_settings),
      command_row("update_settings", kLocal, "change some settings {steamRoot, favourites, hidden, theme}",
                  decode_settings_changes_args, run_update_settings),
      command_row("open_demo", kLocal, "show the bundled demo machine until the program ends", decode_no_args,
                  run_open_demo),
      command_row("check_update", kNetwork, "ask the update channel {channel}", decode_update_channel_args,
                  run_check_update, {}, CommandRuns::OnATask),
      command_row("install_update", kNetwork, "install the newer version {channel}", decode_update_channel_args,
                  run_install_update, {}, CommandRuns::OnATask),
  };
}

}  // namespace

std::span<const CommandRow> command_table() {
  // Built once, on first use, and never changed or destroyed: threads that
  // outlive main (an abandoned request's worker) may still look a name up.
  static const std::vector<CommandRow>* const table = new std::vector<CommandRow>(make_table());
  return *table;
}

const CommandRow* find_command(std::string_view name) {
  for (const CommandRow& row : command_table()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace zf
