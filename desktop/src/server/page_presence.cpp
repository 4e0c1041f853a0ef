/*
 * Counts held visits under one mutex and tells a waiting thread when the count has stayed at zero
 * long enough. arrive() and the end of a Visit change the count and wake wait_for_end(), which
 * then works out its deadline afresh.
 */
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
    : settings_(settings), empty_since_(std::chrono::steady_clock::now()) {}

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
  if (--pages_ == 0) empty_since_ = std::chrono::steady_clock::now();
  changed_.notify_all();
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
    // With the default limits, 120 s count from construction until a page arrives, then 60 s from
    // the last departure. A first-page limit below the idle limit has no effect.
    const auto limit = any_page_ ? settings_.idle_limit : std::max(settings_.idle_limit, settings_.first_page_limit);
    const auto deadline = empty_since_ + limit;
    if (std::chrono::steady_clock::now() >= deadline) return End::Idle;
    changed_.wait_until(guard, deadline);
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
