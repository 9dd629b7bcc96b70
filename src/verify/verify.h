#pragma once
// The board's judge: plays a submitted replay with the game's own rules, headless and without
// drawing, and says what the game scored or, in words, why it is refused. Only a game that
// starts as a real New Game on the standard playfield is judged at all.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/random.h"

namespace zumbra::verify {

// The only playfield the board ranks.
inline constexpr std::int16_t kBoardWidth = 569;
inline constexpr std::int16_t kBoardHeight = 385;
// A submission is at most this large.
inline constexpr std::size_t kMaxSubmissionBytes = std::size_t{1} << 20;

// A daily swarm the board knows: a replay that says it is a daily game must be of one of
// these days and start from its state, from the world of a program just started. No game of
// a swarm holds more ticks than its day has had time for; the board closes yesterday's swarm
// at 01:00 UTC, after which a game of it is told so.
struct DailySwarm {
  std::string date;  // YYYY-MM-DD, UTC
  game::RandomState random;
  // Ten ticks for every second since the day began, as the board counts at receiving.
  std::int32_t most_ticks = std::numeric_limits<std::int32_t>::max();
  bool closed = false;
};

// The world the judge computed itself at a tick, as its check value (game/world_check.h): a
// game's fingerprints tell whether it is a game already on the board, whatever its file says.
struct Fingerprint {
  std::int32_t tick = 0;
  std::uint64_t hash = 0;
  bool operator==(const Fingerprint&) const = default;
};
// An accepted game's fingerprints are its worlds at every this many ticks and at its end.
inline constexpr std::int32_t kFingerprintEvery = 100;

struct Verdict {
  bool accepted = false;
  std::int32_t score = 0;  // what the rules computed, when accepted
  std::int32_t ticks = 0;  // the recorded game's length
  std::string daily;       // the daily swarm's date when it is one, else empty
  std::string reason;      // why not, in words, when refused
  // When accepted, in tick order: at most one every kFingerprintEvery ticks and the end's.
  std::vector<Fingerprint> fingerprints;
};

// Judges the .zrp text. Never throws for anything the text holds; bounded in time and memory
// by the replay limits.
Verdict VerifySubmission(std::string_view zrp_text, std::span<const DailySwarm> open_dailies);

}  // namespace zumbra::verify
