#include "core/store/badges.hpp"
#include "desktop/src/lib/commands.hpp"

namespace zf {

CommandOutcome run_game_badges(const AppidArgs& args, const DispatchEnvironment&) {
  const std::uint32_t appid = args.appid;
  if (appid == 0) return make_unexpected(CommandError{"invalid", "appid 无效"});
  // The store read never fails the command: a failed read is a report with
  // unknown flags and a note.
  return success_of(store::to_json(store::game_badges(appid, net::shared_http_client(), store::badge_cache())));
}

}  // namespace zf
