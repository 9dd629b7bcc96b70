#pragma once
// The board's judge: plays a submitted replay with the game's own rules, headless and without
// drawing, and says what the game scored or, in words, why it is refused. Only a game that
// starts as a real New Game on the standard playfield is judged at all.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/random.h"

namespace zumbra::verify {

// The only playfield the board ranks.
inline constexpr std::int16_t kBoardWidth = 569;
inline constexpr std::int16_t kBoardHeight = 385;
// A submission is at most this large.
inline constexpr std::size_t kMaxSubmissionBytes = std::size_t{1} << 20;

// Today's daily swarm, as the board knows it: a replay that says it is a daily game must be
// this day's and start from this state, from the world of a program just started.
struct DailySwarm {
  std::string date;  // YYYY-MM-DD, UTC
  game::RandomState random;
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
Verdict VerifySubmission(std::string_view zrp_text, const std::optional<DailySwarm>& today);

}  // namespace zumbra::verify
