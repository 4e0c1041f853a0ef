#pragma once
// Runs actions at given times on a thread of its own.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace zf {

class DeadlineTimer {
 public:
  using Clock = std::chrono::steady_clock;

  DeadlineTimer();
  // Joins the thread; actions not yet due are dropped.
  ~DeadlineTimer();
  DeadlineTimer(const DeadlineTimer&) = delete;
  DeadlineTimer& operator=(const DeadlineTimer&) = delete;

  // Runs `action` on the timer's thread once `when` has come, in the order
  // of their times. Callable from any thread, also from an action.
  void at(Clock::time_point when, std::function<void()> action);

 private:
  void work();

  std::mutex lock_;
  std::condition_variable wake_;
  std::multimap<Clock::time_point, std::function<void()>> actions_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zf
