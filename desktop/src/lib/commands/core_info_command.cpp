#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/config.hpp"

namespace zf {

CommandOutcome run_core_info(const NoArgs&, const DispatchEnvironment&) {
  Json info = Json::object();
  info["version"] = config::kCoreVersion;
  info["stage"] = config::kCoreStage;
  return success_of(info);
}

}  // namespace zf
