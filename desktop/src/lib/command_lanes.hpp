#pragma once
// Where commands run. The window and the local API server both hand every
// command to CommandLanes, so that a command waiting on the network never
// holds up one that only reads local files.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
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

// "platforms", "import_platforms", "game_badges", "steam_names",
// "check_update" and "install_update" are network commands; every other name
// is local.
CommandLane lane_of(std::string_view command);

// How many network commands may run at once; later ones wait for a worker,
// never for the local lane. Every request has a deadline, so a worker is
// never held for long.
inline constexpr unsigned kNetworkLaneThreads = 8;

class CommandLanes {
 public:
  explicit CommandLanes(unsigned network_threads = kNetworkLaneThreads);

  // Runs `job` on the lane of `command`. Callable from any thread.
  void post(std::string_view command, std::function<void()> job);

 private:
  WorkerPool local_;
  WorkerPool network_;
};

}  // namespace zf
