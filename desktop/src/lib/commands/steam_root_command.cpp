#include "core/steam/root.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {

CommandOutcome run_steam_root(const NoArgs&, const DispatchEnvironment&) {
  auto info = steam::steam_root_info(chosen_steam_root());
  if (!info) return make_unexpected(info.error());
  return success_of(*info);
}

}  // namespace zf
