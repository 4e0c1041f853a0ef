#pragma once
// The threads of the window. Plain C++; the hand-over to the UI thread is a
// function supplied by the shell.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zf {

// Runs jobs on `thread_count` threads. With one thread the jobs run one at a
// time in the order they were posted. The destructor runs the jobs already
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

// Closures handed from any thread to one consuming thread, which runs them in
// posting order. `wake` is called (from the posting thread) when the queue
// turns non-empty; the consumer then calls drain().
class OrderedHandOff {
 public:
  explicit OrderedHandOff(std::function<void()> wake);

  void post(std::function<void()> job);
  // Runs every queued closure, including ones posted while draining.
  void drain();

 private:
  std::function<void()> wake_;
  std::mutex lock_;
  std::deque<std::function<void()>> jobs_;
  bool wake_pending_ = false;
};

}  // namespace zf
