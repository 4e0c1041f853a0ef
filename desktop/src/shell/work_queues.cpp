#include "desktop/src/shell/work_queues.hpp"

namespace zf {

WorkerPool::WorkerPool(unsigned thread_count) {
  for (unsigned i = 0; i < thread_count; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::post(std::function<void()> job) {
  {
    std::lock_guard guard(lock_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  while (true) {
    std::function<void()> job;
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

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
        // Cleared under the lock that found the queue empty, so the next post wakes the consumer
        // again.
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
