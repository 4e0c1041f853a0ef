#pragma once
// Stopping `zenfold serve` from outside: SIGINT or SIGTERM on Linux; Ctrl+C,
// Ctrl+Break or closing the console on Windows. One implementation file per
// system (stop_request_posix.cpp, stop_request_windows.cpp).
#include <functional>
#include <memory>

namespace zf {

class StopRequestWatch {
 public:
  // Takes the stop requests away from their default action from here on. On
  // Linux it must be made before any other thread starts, since the threads
  // started later inherit the blocked signals.
  StopRequestWatch();
  // Calls finish().
  ~StopRequestWatch();
  StopRequestWatch(const StopRequestWatch&) = delete;
  StopRequestWatch& operator=(const StopRequestWatch&) = delete;

  // Calls `on_stop` once, on another thread, when a stop request arrives.
  void start(std::function<void()> on_stop);

  // Ends the watch; `on_stop` is not called after this returns. Call it
  // before what `on_stop` touches goes away.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zf
