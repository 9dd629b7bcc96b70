/*
 * Advances a 64-bit linear congruential state and scrambles the old state into each 32-bit output,
 * which the call operator then reduces to a range without bias.
 */
#include "game/random.h"

namespace zumbra::game {

// PCG32 (XSH RR): small, fast and identical everywhere.
void Random::Seed(std::uint64_t seed) {
  state_ = 0;
  increment_ = (seed << 1u) | 1u;
  Next();
  state_ += seed;
  Next();
}

std::uint32_t Random::Next() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + increment_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

std::int16_t Random::operator()(std::int32_t n) {
  if (n <= 0) return 0;
  // Rejection keeps every value equally likely.
  const auto range = static_cast<std::uint32_t>(n);
  // This is 2^32 mod range: for a range of 100 it is 96, so outputs 0 to 95 are drawn again.
  const std::uint32_t limit = (0u - range) % range;
  std::uint32_t r = Next();
  while (r < limit) r = Next();
  return static_cast<std::int16_t>(r % range);
}

}  // namespace zumbra::game
