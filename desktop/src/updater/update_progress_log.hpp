#pragma once
// The progress of install_update, kept for the page to poll
// (GET /v1/update/progress?after=N). Thread-safe.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace zf {

class UpdateProgressLog {
 public:
  // Only the newest events are kept; a page that polls late skips the rest.
  static constexpr std::size_t kKept = 64;

  // One UpdateProgress payload (JSON object text), in the order sent.
  void add(std::string payload_json);
  // Marks an install as started or ended (installs may overlap).
  void install_started();
  void install_ended();

  // {"next": n, "running": bool, "events": [...]}: the kept events after
  // the first `after` ones, and how many there were in all.
  std::string since(std::uint64_t after) const;

 private:
  mutable std::mutex lock_;
  std::deque<std::string> kept_;  // the newest kKept payloads
  std::uint64_t sent_ = 0;        // every payload ever added
  unsigned running_ = 0;
};

}  // namespace zf
