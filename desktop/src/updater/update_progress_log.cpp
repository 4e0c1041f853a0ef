#include "desktop/src/updater/update_progress_log.hpp"

namespace zf {

void UpdateProgressLog::add(std::string payload_json) {
  std::lock_guard guard(lock_);
  kept_.push_back(std::move(payload_json));
  if (kept_.size() > kKept) kept_.pop_front();
  ++sent_;
}

void UpdateProgressLog::install_started() {
  std::lock_guard guard(lock_);
  ++running_;
}

void UpdateProgressLog::install_ended() {
  std::lock_guard guard(lock_);
  if (running_ > 0) --running_;
}

std::string UpdateProgressLog::since(std::uint64_t after) const {
  std::lock_guard guard(lock_);
  const std::uint64_t first_kept = sent_ - kept_.size();
  std::string text = "{\"next\":" + std::to_string(sent_) + ",\"running\":" + (running_ > 0 ? "true" : "false") +
                     ",\"events\":[";
  bool first = true;
  for (std::uint64_t index = std::max(after, first_kept); index < sent_; ++index) {
    if (!first) text += ',';
    first = false;
    text += kept_[static_cast<std::size_t>(index - first_kept)];
  }
  text += "]}";
  return text;
}

}  // namespace zf
