#include "core/steam/root.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {

CommandOutcome run_steam_root(const NoArgs&, const DispatchEnvironment&) {
  auto root = configured_steam_root();
  if (!root) return make_unexpected(root.error());
  return success_of(steam::steam_root_json(*root));
}

CommandOutcome run_open_demo(const NoArgs&, const DispatchEnvironment&) {
  auto root = open_demo_machine();
  if (!root) return make_unexpected(root.error());
  return success_of(steam::steam_root_json(*root));
}

}  // namespace zf
