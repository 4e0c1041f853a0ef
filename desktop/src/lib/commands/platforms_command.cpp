#include <fmt/format.h>

#include "core/platforms/collect.hpp"
#include "core/steam/library.hpp"
#include "core/steam/root.hpp"
#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/assets.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {

Expected<PlatformsArgs, std::string> decode_platforms_args(const Json& args, std::string_view command) {
  auto gog = decode_optional_text(args, command, "gogUsername");
  if (!gog) return make_unexpected(std::move(gog.error()));
  auto with_notes = decode_optional_flag(args, command, "withNotes");
  if (!with_notes) return make_unexpected(std::move(with_notes.error()));
  return PlatformsArgs{std::move(*gog), *with_notes ? PlatformsAnswer::WithNotes : PlatformsAnswer::GamesOnly};
}

CommandOutcome run_platforms(const PlatformsArgs& args, const DispatchEnvironment&) {
  const std::optional<std::string>& gog_username = args.gog_username;
  const PlatformsAnswer answer = args.answer;
  auto root = configured_steam_root();
  if (!root) return make_unexpected(root.error());
  const auto assets = find_assets_dir();
  const steam::LibraryScan scan = steam::scan_library(*root);
  const platforms::PlatformCollection collection =
      platforms::collect_platform_games(root->path, assets, gog_username, scan.games, {});
  std::string line = fmt::format("[Zenfold] platforms: {} 条（{}）", collection.games.size(),
                                 platforms::join_notes(collection.notes));
  if (answer == PlatformsAnswer::GamesOnly) return success_of(platforms::to_json(collection.games), {std::move(line)});
  Json out = Json::object();
  out["games"] = platforms::to_json(collection.games);
  out["notes"] = platforms::to_json(collection.notes);
  return success_of(out, {std::move(line)});
}

}  // namespace zf
