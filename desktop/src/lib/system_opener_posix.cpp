#include "desktop/src/lib/system_opener.hpp"

#include <fmt/format.h>

#include "core/util/child_spawn_posix.hpp"

namespace zf {
namespace {

// An opener that hands the address to a browser it starts may stay until
// that browser ends; one still running after this long has done its part.
constexpr std::chrono::seconds kOpenerWait{5};

}  // namespace

Expected<void, std::string> open_with_system_handler(const std::string& url) {
  auto ended = run_for_at_most("xdg-open", {url}, kOpenerWait);
  if (!ended) return make_unexpected(fmt::format("无法启动 xdg-open：{}", ended.error()));
  if (!ended->has_value() || **ended == 0) return {};
  if (**ended > 128) return make_unexpected(std::string("xdg-open 异常结束"));
  return make_unexpected(fmt::format("xdg-open 退出码 {}", **ended));
}

}  // namespace zf
