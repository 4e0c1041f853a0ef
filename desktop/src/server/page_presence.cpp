#include "desktop/src/server/page_presence.hpp"

#include <algorithm>
#include <utility>

namespace zf {

PagePresence::Visit::Visit(Visit&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}

PagePresence::Visit::~Visit() {
  // owner_ is a plain pointer, so the PagePresence must outlive its visits.
  if (owner_) owner_->leave();
}

PagePresence::PagePresence(Settings settings)
    : settings_(std::move(settings)), empty_since_(settings_.clock()) {}

std::optional<PagePresence::Visit> PagePresence::arrive() {
  std::lock_guard guard(lock_);
  if (closed_ || pages_ >= settings_.max_pages) return std::nullopt;
  ++pages_;
  any_page_ = true;
  changed_.notify_all();
  // Building the optional moves this temporary and leaves it ownerless; otherwise its destructor
  // would call leave() and lock the mutex already held here.
  return Visit(this);
}

void PagePresence::leave() {
  std::lock_guard guard(lock_);
  if (--pages_ == 0) empty_since_ = settings_.clock();
  changed_.notify_all();
}

bool PagePresence::beat() {
  std::lock_guard guard(lock_);
  if (closed_) return false;
  last_beat_ = settings_.clock();
  any_page_ = true;
  changed_.notify_all();
  return true;
}

std::chrono::steady_clock::time_point PagePresence::idle_end() const {
  const auto limit = any_page_ ? settings_.idle_limit : std::max(settings_.idle_limit, settings_.first_page_limit);
  auto end = empty_since_ + limit;
  if (last_beat_) end = std::max(end, *last_beat_ + settings_.beat_window);
  return end;
}

bool PagePresence::idle() const {
  std::lock_guard guard(lock_);
  return !closed_ && pages_ == 0 && settings_.clock() >= idle_end();
}

bool PagePresence::wait_heartbeat() {
  std::unique_lock guard(lock_);
  // Arrivals and departures notify too, but the predicate keeps them from cutting a heartbeat
  // short.
  return !changed_.wait_for(guard, settings_.heartbeat, [this] { return closed_; });
}

PagePresence::End PagePresence::wait_for_end() {
  std::unique_lock guard(lock_);
  for (;;) {
    if (closed_) return End::Closed;
    if (pages_ > 0) {
      changed_.wait(guard);
      continue;
    }
    const auto now = settings_.clock();
    const auto end = idle_end();
    if (now >= end) return End::Idle;
    // Waited as a span, so that it is the same in the clock's own time.
    changed_.wait_for(guard, end - now);
  }
}

void PagePresence::close() {
  std::lock_guard guard(lock_);
  closed_ = true;
  changed_.notify_all();
}

bool PagePresence::closed() const {
  std::lock_guard guard(lock_);
  return closed_;
}

std::size_t PagePresence::pages() const {
  std::lock_guard guard(lock_);
  return pages_;
}

}  // namespace zf
