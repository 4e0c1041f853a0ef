#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/commands/updater_settings.hpp"

namespace zf {

CommandOutcome run_check_update(const UpdateChannelArgs& args, const DispatchEnvironment&) {
  auto info = updater::check_update(args.channel, configured_update_settings());
  if (!info) return make_unexpected(info.error());
  return success_of(updater::to_json(*info));
}

}  // namespace zf
