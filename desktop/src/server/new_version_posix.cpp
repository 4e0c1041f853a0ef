#include <fmt/format.h>

#include "core/util/child_spawn_posix.hpp"
#include "desktop/src/server/browser_mode.hpp"

namespace zf {
namespace {

// A new version that fails at once (it cannot load, its port is refused)
// usually does so within this.
constexpr std::chrono::milliseconds kStartWatch{1500};

}  // namespace

std::function<Expected<void, std::string>()> new_version_starter(std::filesystem::path executable,
                                                                 std::vector<std::string> arguments) {
  return [executable = std::move(executable), arguments = std::move(arguments)]() -> Expected<void, std::string> {
    // Still running after the watch is the normal case; the child outlives
    // this process, which ends next.
    auto ended = run_for_at_most(executable.string(), arguments, kStartWatch);
    if (!ended) return make_unexpected(std::move(ended.error()));
    if (*ended && **ended != 0) return make_unexpected(fmt::format("新版本启动后立即退出（状态 {}）", **ended));
    return {};
  };
}

}  // namespace zf
