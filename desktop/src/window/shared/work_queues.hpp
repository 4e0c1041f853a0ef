#pragma once
// The hand-over from worker threads to the window's UI thread. Plain C++; the
// wake-up of the UI thread is a function supplied by the window.
#include <deque>
#include <functional>
#include <mutex>

namespace zf {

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
