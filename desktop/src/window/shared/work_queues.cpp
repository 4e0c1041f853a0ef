#include "desktop/src/window/shared/work_queues.hpp"

namespace zf {

OrderedHandOff::OrderedHandOff(std::function<void()> wake) : wake_(std::move(wake)) {}

void OrderedHandOff::post(std::function<void()> job) {
  bool need_wake = false;
  {
    std::lock_guard guard(lock_);
    jobs_.push_back(std::move(job));
    need_wake = !wake_pending_;
    wake_pending_ = true;
  }
  if (need_wake) wake_();
}

void OrderedHandOff::drain() {
  while (true) {
    std::function<void()> job;
    {
      std::lock_guard guard(lock_);
      if (jobs_.empty()) {
        wake_pending_ = false;
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace zf
