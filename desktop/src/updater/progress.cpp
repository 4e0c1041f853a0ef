/*
 * Keeps a running byte count and the last announced total, and derives a whole percentage for each
 * chunk. Call on_chunk once per chunk and on_finish at the end; to_json turns either result into
 * an event payload.
 */
#include "desktop/src/updater/progress.hpp"

#include <algorithm>
#include <limits>

namespace zf::updater {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Comparing with kMax - b avoids the overflow that testing a + b would hit.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? kMax : product;
}

}  // namespace

Json to_json(const UpdateProgress& progress) {
  Json out = Json::object();
  out["downloaded"] = progress.downloaded;
  out["total"] = progress.total ? Json(*progress.total) : Json(nullptr);
  out["percent"] = progress.percent ? Json(*progress.percent) : Json(nullptr);
  out["done"] = progress.done;
  return out;
}

UpdateProgress ProgressCounter::on_chunk(std::uint64_t chunk_length, std::optional<std::uint64_t> content_length) {
  downloaded_ = saturating_add(downloaded_, chunk_length);
  if (content_length) total_ = content_length;
  UpdateProgress progress{downloaded_, total_, std::nullopt, false};
  // Multiplying first keeps the integer division exact enough: 300 * 100 / 1000 is 30, while 300 /
  // 1000 would be 0.
  if (total_ && *total_ != 0) progress.percent = std::min<std::uint64_t>(saturating_mul(downloaded_, 100) / *total_, 100);
  return progress;
}

UpdateProgress ProgressCounter::on_finish() const { return UpdateProgress{downloaded_, total_, 100, true}; }

}  // namespace zf::updater
