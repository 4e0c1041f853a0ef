#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/commands/updater_settings.hpp"

namespace zf {

CommandOutcome run_install_update(const UpdateChannelArgs& args, const DispatchEnvironment& env) {
  const EventSink& emit = env.emit;
  auto info = updater::install_update(args.channel, configured_update_settings(), [&emit](const updater::UpdateProgress& p) {
    // A progress event that cannot be delivered is simply lost.
    if (emit) emit("zf-update-progress", to_json_text(updater::to_json(p)));
  });
  if (!info) return make_unexpected(info.error());
  return success_of(updater::to_json(*info));
}

}  // namespace zf
