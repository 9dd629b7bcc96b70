#pragma once
// The board's judge: plays a submitted replay with the game's own rules, headless and without
// drawing, and says what the game scored or, in words, why it is refused. Only a game that
// starts as a real New Game on the standard playfield is judged at all.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "game/random.h"

namespace zumbra::verify {

// The only playfield the board ranks.
inline constexpr std::int16_t kBoardWidth = 569;
inline constexpr std::int16_t kBoardHeight = 385;
// A submission is at most this large.
inline constexpr std::size_t kMaxSubmissionBytes = std::size_t{1} << 20;

// A daily swarm the board takes games of: a replay that says it is a daily game must be of
// one of these days and start from its state, from the world of a program just started.
// Yesterday's swarm stays open past midnight for a game long enough to have begun in its day.
struct DailySwarm {
  std::string date;  // YYYY-MM-DD, UTC
  game::RandomState random;
  std::int32_t least_ticks = 0;  // a game of this swarm is at least this long
};

struct Verdict {
  bool accepted = false;
  std::int32_t score = 0;  // what the rules computed, when accepted
  std::int32_t ticks = 0;  // the recorded game's length
  std::string daily;       // the daily swarm's date when it is one, else empty
  std::string reason;      // why not, in words, when refused
};

// Judges the .zrp text. Never throws for anything the text holds; bounded in time and memory
// by the replay limits.
Verdict VerifySubmission(std::string_view zrp_text, std::span<const DailySwarm> open_dailies);

}  // namespace zumbra::verify
