#pragma once
// One recorded game: how it started, every input in order with the tick it preceded, a check
// value of the world every kCheckEvery ticks and how it ended. Written and read as the plain
// text .zrp file (WriteReplay, ReadReplay).

#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "game/random.h"
#include "game/world.h"

namespace zumbra::game {

inline constexpr char kReplayFormat[] = "zumbra-replay";
inline constexpr int kReplayVersion = 1;
inline constexpr std::int32_t kCheckEvery = 100;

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
  std::int16_t width = 0, height = 0;  // the playfield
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

void WriteReplay(const Replay& replay, std::ostream& out);
// Reads a whole replay, or raises ReplayError at the first line that is wrong.
Replay ReadReplay(std::istream& in);

}  // namespace zumbra::game
