#include "desktop/src/lib/commands.hpp"

namespace zf {

// FIXME: the body of this command is not written yet.
CommandOutcome run_collections() {
  return make_unexpected(CommandError{"not_implemented", "该命令尚未实现"});
}

}  // namespace zf
