#pragma once
// The one seedable generator of a game: Random(n) is uniform in 0..n-1. The same seed gives
// the same sequence on every machine, so a seed and the inputs replay a game exactly.

#include <cstdint>

namespace zumbra::game {

// The generator's whole state: a replay restores it to continue the same sequence.
struct RandomState {
  std::uint64_t state = 0;
  std::uint64_t increment = 1;  // always odd

  bool operator==(const RandomState&) const = default;
};

class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { Seed(seed); }

  void Seed(std::uint64_t seed);
  // A uniform integer from 0 to n - 1 (0 when n <= 0).
  std::int16_t operator()(std::int32_t n);

  RandomState State() const { return {state_, increment_}; }
  void Restore(const RandomState& saved) {
    state_ = saved.state;
    increment_ = saved.increment | 1u;
  }

 private:
  std::uint32_t Next();
  std::uint64_t state_ = 0;
  std::uint64_t increment_ = 0;
};

}  // namespace zumbra::game
