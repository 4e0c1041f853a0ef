#include "desktop/src/lib/deadline_timer.hpp"

#include <utility>

namespace zf {

DeadlineTimer::DeadlineTimer() : thread_([this] { work(); }) {}

DeadlineTimer::~DeadlineTimer() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void DeadlineTimer::at(Clock::time_point when, std::function<void()> action) {
  {
    std::lock_guard guard(lock_);
    actions_.emplace(when, std::move(action));
  }
  wake_.notify_all();
}

void DeadlineTimer::work() {
  std::unique_lock guard(lock_);
  while (!stopping_) {
    if (actions_.empty()) {
      wake_.wait(guard);
      continue;
    }
    const auto first = actions_.begin();
    if (Clock::now() < first->first) {
      wake_.wait_until(guard, first->first);
      continue;
    }
    auto action = std::move(first->second);
    actions_.erase(first);
    guard.unlock();
    try {
      action();
    } catch (...) {
    }
    guard.lock();
  }
}

}  // namespace zf
