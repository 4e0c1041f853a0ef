#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/util/child_spawn_posix.hpp"
#include "desktop/src/lib/user_notice.hpp"

namespace zf {
namespace {

constexpr std::chrono::seconds kNotifierWait{3};

bool desktop_session() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

void tell_user(std::string_view title, std::string_view body) {
  std::fprintf(stderr, "zenfold: %.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
               static_cast<int>(body.size()), body.data());
  std::fflush(stderr);
  if (!desktop_session()) return;
  (void)run_for_at_most("notify-send", {"--app-name=禅叠馆", "--icon=dialog-warning", std::string(title), std::string(body)},
                        kNotifierWait);
}

}  // namespace zf
