#pragma once
// A game of the scripted player recorded as the window records one, for the tests and the
// benchmarks that need a real replay, and the replay's text cut into lines to forge.

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_driver.h"
#include "game/random.h"
#include "game/replay.h"

namespace zumbra::sim {

// Keeps the last game recorded and how many were.
struct KeptReplay : game::RecordingSink {
  void GameRecorded(const game::Replay& recorded, bool whole) override;

  game::Replay replay;
  bool complete = false;  // false when it outgrew the recorder
  int count = 0;
};

// Which game of the program is recorded, on which field, for how long.
struct ScriptedGame {
  std::uint64_t seed = 31;
  int width = 569, height = 385;
  std::int32_t ticks = 400;
  // 300 unrecorded ticks of a game played first, whose shots' fields the next one carries.
  bool second_game = false;
  // A game of this day's daily swarm (YYYY-MM-DD), its generator set to daily_random.
  std::string daily{};
  game::RandomState daily_random{};
};

// Plays the scripted player from New Game to game over or `ticks`, whichever comes first,
// then ends the recording as closing the window does.
KeptReplay RecordScripted(const ScriptedGame& how);

std::string ReplayText(const game::Replay& replay);

std::vector<std::string> SplitLines(const std::string& text);
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace zumbra::sim
