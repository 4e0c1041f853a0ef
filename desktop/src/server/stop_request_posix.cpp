#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "desktop/src/server/stop_request.hpp"

namespace zf {

// SIGINT and SIGTERM are taken by one waiting thread; every other thread
// (the server's pool included) has them blocked.
struct StopRequestWatch::State {
  sigset_t signals{};
  std::atomic<bool> finished{false};
  std::thread waiter;
};

StopRequestWatch::StopRequestWatch() : state_(std::make_unique<State>()) {
  sigemptyset(&state_->signals);
  sigaddset(&state_->signals, SIGINT);
  sigaddset(&state_->signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &state_->signals, nullptr);
}

StopRequestWatch::~StopRequestWatch() { finish(); }

void StopRequestWatch::finish() {
  state_->finished.store(true);
  if (state_->waiter.joinable()) state_->waiter.join();
}

void StopRequestWatch::start(std::function<void()> on_stop) {
  State& state = *state_;
  state.waiter = std::thread([&state, on_stop = std::move(on_stop)] {
    const timespec tick{0, 200'000'000};
    while (!state.finished.load()) {
      if (sigtimedwait(&state.signals, nullptr, &tick) > 0) {
        on_stop();
        return;
      }
    }
  });
}

}  // namespace zf
