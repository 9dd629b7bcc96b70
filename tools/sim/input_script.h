#pragma once
// A recorded stream of player input: lines "TICK EVENT [ARG]", each applied before tick TICK.
//   move X     the mouse moved over the playfield to x = X
//   press      a mouse button went down over the playfield
//   key CODE   a key-down as the keyboard hook sees it (32 Space, 37 Left, 38 Up, 39 Right)
//   keyup      a key was released with the main window focused
//   pause      the Pause menu item (F3)
//   newgame    New Game
// Blank lines and lines starting with '#' are ignored.

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <vector>

namespace zumbra::sim {

struct InputEvent {
  enum class Kind { Move, Press, Key, KeyUp, Pause, NewGame };
  std::int64_t tick = 0;
  Kind kind = Kind::Press;
  std::int32_t arg = 0;
};

// A line that is not a valid event; the message starts with "line N: ".
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads every event; ticks must be 1 or more and may not go backwards.
std::vector<InputEvent> ParseInput(std::istream& in);

}  // namespace zumbra::sim
