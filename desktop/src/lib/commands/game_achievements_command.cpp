#include "core/steam/achievements.hpp"
#include "core/steam/root.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/steam_account_setting.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {

CommandOutcome run_game_achievements(const AppidArgs& args, const DispatchEnvironment&) {
  const std::uint32_t appid = args.appid;
  auto root = configured_steam_root();
  if (!root) return make_unexpected(root.error());
  auto report = steam::read_achievements(root->path, appid, chosen_steam_account());
  if (!report) return make_unexpected(report.error());
  return success_of(steam::to_json(*report), {steam::achievements_log_line(*report)});
}

}  // namespace zf
