#pragma once
// One recorded game: how it started, every input in order with the tick it preceded, a check
// value of the world every kCheckEvery ticks and how it ended. Written and read as the plain
// text .zrp file (WriteReplay, ReadReplay).

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/carried_fields.h"
#include "game/random.h"
#include "game/world.h"

namespace zumbra::game {

inline constexpr char kReplayFormat[] = "zumbra-replay";
// Version 2 adds what came before New Game (the generator, the carried fields, a daily
// swarm's date), so that a judge can rebuild the start; version 1 files still play.
inline constexpr int kReplayVersion = 2;
inline constexpr int kOldestReplayVersion = 1;
inline constexpr std::int32_t kCheckEvery = 100;

// What a replay may hold, whoever made it: ticks as far as zumbra-sim --ticks goes, as many
// inputs and checks as the recorder keeps, and lines and files no larger than a sane game
// needs (the longest line, a table of 61 values, is under 500 bytes).
inline constexpr std::int32_t kMaxReplayTick = 1'000'000;
inline constexpr std::size_t kMaxReplayEvents = std::size_t{1} << 18;
inline constexpr std::size_t kMaxReplayChecks = std::size_t{1} << 14;
inline constexpr std::size_t kMaxReplayLineBytes = 4096;
inline constexpr std::uint64_t kMaxReplayFileBytes = std::uint64_t{64} << 20;

// The input calls a replay holds, in the words of zumbra-sim --input.
enum class ReplayVerb : std::uint8_t { Move, Press, Key, KeyUp, Pause };

struct ReplayEvent {
  std::int32_t tick = 0;  // the tick it preceded, counted from 1 after NewGame
  ReplayVerb verb = ReplayVerb::Press;
  std::int32_t arg = 0;  // the x of a move, the code of a key
};

struct ReplayCheck {
  std::int32_t tick = 0;  // the world right after this tick
  std::uint64_t value = 0;
};

struct Replay {
  int version = kReplayVersion;
  std::int16_t width = 0, height = 0;  // the playfield
  // Version 2 only: the date of the daily swarm the game is of (YYYY-MM-DD, or empty), and
  // the generator and the carried fields right before NewGame.
  std::string daily;
  RandomState before_random;
  CarriedFields carried;
  RandomState random;                  // right after NewGame
  World start;                         // right after NewGame
  std::vector<ReplayEvent> events;
  std::vector<ReplayCheck> checks;
  std::int32_t final_tick = 0;
  std::int32_t final_score = 0;
  std::uint64_t final_check = 0;
};

// A file that is not a replay this program can play; the message starts with "line N: ".
class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A day as a replay names its daily swarm: YYYY-MM-DD, a real date.
bool IsReplayDate(std::string_view text);

void WriteReplay(const Replay& replay, std::ostream& out);
// Reads a whole replay, or raises ReplayError at the first line that is wrong, never holding
// more than a line and a block of the stream besides the replay itself. size_hint, the
// stream's length when known, lets the tables be sized once instead of growing.
Replay ReadReplay(std::istream& in, std::uint64_t size_hint = 0);

}  // namespace zumbra::game
