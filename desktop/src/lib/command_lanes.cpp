#include "desktop/src/lib/command_lanes.hpp"

#include <utility>

#include "desktop/src/lib/command_table.hpp"

namespace zf {

WorkerPool::WorkerPool(unsigned thread_count) {
  for (unsigned i = 0; i < thread_count; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  // All sleepers must wake, because each worker has to see stopping_ and return before join can
  // finish.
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
      // Reached with an empty queue only when stopping, so jobs already posted are drained first.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Jobs answer their own failures (the dispatcher turns whatever escapes
    // a command into an error answer); this only keeps the thread alive.
    try {
      job();
    } catch (...) {
    }
  }
}

CommandLane lane_of(std::string_view command) {
  const CommandRow* row = find_command(command);
  return row ? row->lane : CommandLane::Local;
}

CommandLanes::CommandLanes(unsigned network_threads) : local_(1), network_(network_threads) {}

void CommandLanes::post(std::string_view command, std::function<void()> job) {
  (lane_of(command) == CommandLane::Network ? network_ : local_).post(std::move(job));
}

void CommandLanes::post(std::string_view command, CommandJob job) {
  post(command, [job = std::move(job)] {
    if (job.abandoned && job.abandoned()) {
      if (job.drop) job.drop();
      return;
    }
    job.run();
  });
}

namespace {
// The deadline of the command this thread runs; set only by
// CommandDeadlineScope, on the thread that runs the command.
thread_local std::optional<CommandClock::time_point> current_deadline;
}  // namespace

std::optional<CommandClock::time_point> command_deadline() { return current_deadline; }

CommandDeadlineScope::CommandDeadlineScope(std::optional<CommandClock::time_point> deadline)
    : outer_(std::exchange(current_deadline, deadline)) {}

CommandDeadlineScope::~CommandDeadlineScope() { current_deadline = outer_; }

}  // namespace zf
