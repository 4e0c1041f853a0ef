#include "core/util/uniform_random_stream.hpp"

#include <cstdlib>

namespace zf {
namespace {

constexpr std::int64_t kMultiplier = 16807;
constexpr std::int64_t kModulus = 2147483647;
constexpr std::int64_t kQuotient = 127773;  // kModulus / kMultiplier
constexpr std::int64_t kRemainder = 2836;   // kModulus % kMultiplier
constexpr std::int64_t kTableSize = 32;
constexpr std::int64_t kDivisor = 1 + (kModulus - 1) / kTableSize;
constexpr std::uint32_t kMaxRandom = 0x7FFFFFFF;

// One step of the minimal standard generator; Schrage's method keeps every
// product below 2^31.
void step(std::int64_t& state) {
  const std::int64_t k = state / kQuotient;
  state = kMultiplier * (state - k * kQuotient) - kRemainder * k;
  if (state < 0) state += kModulus;
}

}  // namespace

UniformRandomStream::UniformRandomStream(std::int32_t seed)
    : state_(seed < 0 ? std::int64_t{seed} : -std::int64_t{seed}) {}

std::int32_t UniformRandomStream::next() {
  if (state_ <= 0 || last_ == 0) {
    // The table is filled after eight warm-up steps.
    state_ = -state_ < 1 ? 1 : -state_;
    for (std::int64_t j = kTableSize + 7; j >= 0; --j) {
      step(state_);
      if (j < kTableSize) table_[static_cast<std::size_t>(j)] = state_;
    }
    last_ = table_[0];
  }
  step(state_);
  const auto slot = static_cast<std::size_t>(last_ / kDivisor);
  last_ = table_[slot];
  table_[slot] = state_;
  return static_cast<std::int32_t>(last_);
}

std::int32_t UniformRandomStream::next_in(std::int32_t low, std::int32_t high) {
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(high) - low + 1);
  if (span <= 1 || kMaxRandom < span - 1) return low;
  const std::uint32_t max_acceptable = kMaxRandom - ((kMaxRandom + 1u) % span);
  std::uint32_t value;
  do {
    value = static_cast<std::uint32_t>(next());
  } while (value > max_acceptable);
  return static_cast<std::int32_t>(low + static_cast<std::int64_t>(value % span));
}

}  // namespace zf
