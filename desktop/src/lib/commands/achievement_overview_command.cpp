#include "core/steam/achievements_overview.hpp"
#include "core/steam/root.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/steam_account_setting.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {

CommandOutcome run_achievement_overview(const NoArgs&, const DispatchEnvironment&) {
  auto root = configured_steam_root();
  if (!root) return make_unexpected(root.error());
  const auto overview = steam::read_achievement_overview(root->path, chosen_steam_account());
  return CommandSuccess{steam::achievement_overview_json_text(overview), {steam::achievement_overview_log_line(overview)}};
}

}  // namespace zf
