#pragma once
// The uniform random stream of Numerical Recipes' "ran1": the Park-Miller
// minimal standard generator (multiplier 16807, modulus 2^31 - 1, computed
// with Schrage's method) behind a 32-entry Bays-Durham shuffle table. The
// Steam client draws from it with a known seed to mask files it keeps, so
// the exact sequence matters, not its quality.
#include <array>
#include <cstdint>

namespace zf {

class UniformRandomStream {
 public:
  explicit UniformRandomStream(std::int32_t seed);

  // The next value, in [1, 2^31 - 2].
  std::int32_t next();

  // A value in [low, high]: draws are rejected above the largest multiple of
  // the span, so every value is equally likely. `low` when the span is empty.
  std::int32_t next_in(std::int32_t low, std::int32_t high);

 private:
  std::int64_t state_;  // kept negative until the table is filled
  std::int64_t last_ = 0;
  std::array<std::int64_t, 32> table_{};
};

}  // namespace zf
