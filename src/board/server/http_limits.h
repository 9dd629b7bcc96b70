#pragma once
// What one connection may cost the board: how long it may take over each part of a request
// and how large the parts may be. Past any of them the connection is closed, so a client
// that drips, stalls or floods costs a bounded share of memory and never holds up another.

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "verify/verify.h"

namespace zumbra::board {

using namespace std::chrono_literals;

// A request's head must be whole within this of the connection or of the last answer.
inline constexpr auto kHeadWithin = 10s;
// A kept-alive connection that starts no next request within this is closed.
inline constexpr auto kIdleWithin = 5s;
// A body must come at no less than kBodyBytesPerSecond, after kBodyGrace for the round trip,
// and whole within kBodyWithin whatever its size.
inline constexpr std::size_t kBodyBytesPerSecond = 1024;
inline constexpr auto kBodyGrace = 1s;
inline constexpr auto kBodyWithin = 30s;
// An answer must be taken by the client within this.
inline constexpr auto kWriteWithin = 30s;

inline constexpr std::uint32_t kMaxHeadBytes = 8 * 1024;
inline constexpr std::size_t kMaxBodyBytes = verify::kMaxSubmissionBytes;

// The time a body of `bytes` may take.
constexpr std::chrono::steady_clock::duration BodyTime(std::uint64_t bytes) {
  const auto at_rate = kBodyGrace + std::chrono::milliseconds(bytes * 1000 / kBodyBytesPerSecond);
  return at_rate < kBodyWithin ? std::chrono::steady_clock::duration(at_rate)
                               : std::chrono::steady_clock::duration(kBodyWithin);
}

}  // namespace zumbra::board
