#pragma once
// Download progress: the counting behind the "zf-update-progress" events.
#include <cstdint>
#include <optional>

#include "core/util/json.hpp"

namespace zf::updater {

// The payload of one progress event.
struct UpdateProgress {
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
  std::optional<std::uint64_t> percent;  // 0..100
  bool done = false;
  bool operator==(const UpdateProgress&) const = default;
};

// {"downloaded":…,"total":…|null,"percent":…|null,"done":…}, in that order.
Json to_json(const UpdateProgress& progress);

// Counts received bytes with saturating arithmetic. Not thread-safe; one
// counter serves one download.
class ProgressCounter {
 public:
  // One received chunk. `content_length` is the response's length when the
  // server announced one; a later chunk without it keeps the last known total.
  UpdateProgress on_chunk(std::uint64_t chunk_length, std::optional<std::uint64_t> content_length);
  // The final event: the count so far, the last known total, percent 100.
  UpdateProgress on_finish() const;

 private:
  std::uint64_t downloaded_ = 0;
  std::optional<std::uint64_t> total_;
};

}  // namespace zf::updater
