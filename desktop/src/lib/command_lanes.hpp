#pragma once
// Where commands run. The window and the local API server both hand every
// command to CommandLanes, so that a command waiting on the network never
// holds up one that only reads local files.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace zf {

// Runs jobs on `thread_count` threads. With one thread the jobs run one at a
// time in the order they were posted. A job that throws is abandoned and the
// thread goes on with the next one. The destructor runs the jobs already
// posted and joins the threads.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned thread_count);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> job);

 private:
  void work();

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

enum class CommandLane {
  // Commands that read only local files (and any name not known to need the
  // network): one at a time, in arrival order.
  Local,
  // Commands that may wait on outside servers: each on a worker of the
  // network lane, side by side with each other and with the local lane.
  Network,
};

// The lane of the command's row in the command table; Local for any name
// not in it.
CommandLane lane_of(std::string_view command);

// How many network commands may run at once; later ones wait for a worker,
// never for the local lane. Every request has a deadline, so a worker is
// never held for long.
inline constexpr unsigned kNetworkLaneThreads = 8;

using CommandClock = std::chrono::steady_clock;

// The page gives up on a command after 30 s. Every command but install_update
// answers within this budget from its arrival, so that the answer still
// finds its caller.
inline constexpr std::chrono::seconds kCommandBudget{28};

// A command's work on its lane.
struct CommandJob {
  std::function<void()> run;
  // Asked just before the job would start: true when nobody waits for its
  // answer any more (the caller has gone or its budget has ended); the job
  // is then dropped and `drop` runs instead of `run`. Empty: always run.
  std::function<bool()> abandoned;
  std::function<void()> drop;
};

class CommandLanes {
 public:
  explicit CommandLanes(unsigned network_threads = kNetworkLaneThreads);

  // Runs `job` on the lane of `command`. Callable from any thread.
  void post(std::string_view command, std::function<void()> job);
  void post(std::string_view command, CommandJob job);

 private:
  WorkerPool local_;
  WorkerPool network_;
};

// The time by which the command running on this thread should have answered,
// as set by the CommandDeadlineScope around it; none outside one (the command
// line waits as long as it takes).
std::optional<CommandClock::time_point> command_deadline();

class CommandDeadlineScope {
 public:
  explicit CommandDeadlineScope(std::optional<CommandClock::time_point> deadline);
  ~CommandDeadlineScope();
  CommandDeadlineScope(const CommandDeadlineScope&) = delete;
  CommandDeadlineScope& operator=(const CommandDeadlineScope&) = delete;

 private:
  std::optional<CommandClock::time_point> outer_;
};

}  // namespace zf
