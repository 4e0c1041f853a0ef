#include <fmt/format.h>

#include "core/platforms/collect.hpp"
#include "core/steam/library.hpp"
#include "core/steam/root.hpp"
#include "desktop/src/lib/assets.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {

CommandOutcome run_platforms(const std::optional<std::string>& gog_username, PlatformsAnswer answer) {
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
