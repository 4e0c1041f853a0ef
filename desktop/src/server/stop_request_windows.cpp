#include <windows.h>

#include <mutex>
#include <utility>

#include "desktop/src/server/stop_request.hpp"

namespace zf {
namespace {

// The console's control handler is one per process and has no context
// argument, so the action it runs lives here: set by start(), cleared by the
// watch's destructor, guarded by the lock (the system calls the handler on a
// thread of its own).
std::mutex& action_lock() {
  static std::mutex lock;
  return lock;
}
std::function<void()>& stop_action() {
  static std::function<void()> action;
  return action;
}

BOOL WINAPI on_console_control(DWORD) {
  // Run under the lock, so that finish() waits for a stop under way.
  std::lock_guard guard(action_lock());
  const auto action = std::exchange(stop_action(), nullptr);
  if (action) action();
  // Handled: the process is not ended at once, so the server can stop.
  return TRUE;
}

}  // namespace

struct StopRequestWatch::State {};

StopRequestWatch::StopRequestWatch() : state_(std::make_unique<State>()) {
  ::SetConsoleCtrlHandler(on_console_control, TRUE);
}

StopRequestWatch::~StopRequestWatch() { finish(); }

void StopRequestWatch::finish() {
  ::SetConsoleCtrlHandler(on_console_control, FALSE);
  std::lock_guard guard(action_lock());
  stop_action() = nullptr;
}

void StopRequestWatch::start(std::function<void()> on_stop) {
  std::lock_guard guard(action_lock());
  stop_action() = std::move(on_stop);
}

}  // namespace zf
