#include <fmt/format.h>

#include "core/platforms/collect.hpp"
#include "core/steam/library.hpp"
#include "core/steam/root.hpp"
#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/assets.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/commands/platform_collection.hpp"
#include "desktop/src/lib/launcher_cover_route.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {

Expected<PlatformsArgs, std::string> decode_platforms_args(const Json& args, std::string_view command) {
  auto gog = decode_optional_text(args, command, "gogUsername");
  if (!gog) return make_unexpected(std::move(gog.error()));
  auto with_notes = decode_optional_flag(args, command, "withNotes");
  if (!with_notes) return make_unexpected(std::move(with_notes.error()));
  return PlatformsArgs{std::move(*gog), *with_notes ? PlatformsAnswer::WithNotes : PlatformsAnswer::GamesOnly};
}

namespace {

platforms::PlatformCollection collect_with_steam(const std::optional<std::string>& gog_username,
                                                 const std::vector<platforms::ImportedGame>& imported) {
  const auto assets = find_assets_dir();
  auto root = configured_steam_root();
  if (root) {
    const steam::LibraryScan scan = steam::scan_library(*root);
    return platforms::collect_platform_games(root->path, assets, gog_username, scan.games, imported);
  }
  platforms::PlatformCollection collection = platforms::collect_platform_games({}, assets, gog_username, {}, imported);
  // An appid a source gave stays (it names the Steam store page); whether the
  // game is owned on Steam is not known here.
  for (platforms::PlatformGame& game : collection.games) {
    game.steam_owned.reset();
    game.steam_match_name.reset();
    game.steam_match.reset();
  }
  collection.notes.insert(collection.notes.begin(),
                          platforms::SourceNote{platforms::NoteKind::Info, std::string(kNoSteamNote), "steam", {}});
  return collection;
}

}  // namespace

platforms::PlatformCollection collect_for_command(const std::optional<std::string>& gog_username,
                                                  const std::vector<platforms::ImportedGame>& imported) {
  platforms::PlatformCollection collection = collect_with_steam(gog_username, imported);
  // The covers launchers keep here are served by the native side; the page
  // gets their route's address where no other cover is known.
  publish_launcher_covers(collection.games);
  return collection;
}

CommandOutcome run_platforms(const PlatformsArgs& args, const DispatchEnvironment&) {
  const PlatformsAnswer answer = args.answer;
  const platforms::PlatformCollection collection = collect_for_command(args.gog_username, {});
  std::string line = fmt::format("[Zenfold] platforms: {} 条（{}）", collection.games.size(),
                                 platforms::join_notes(collection.notes));
  if (answer == PlatformsAnswer::GamesOnly) return success_of(platforms::to_json(collection.games), {std::move(line)});
  Json out = Json::object();
  out["games"] = platforms::to_json(collection.games);
  out["notes"] = platforms::to_json(collection.notes);
  return success_of(out, {std::move(line)});
}

}  // namespace zf
