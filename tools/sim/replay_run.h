#pragma once
// zumbra-sim --replay: plays a .zrp file headless through the game driver and says whether
// every check value and the end line match.

#include <string>

#include <nlohmann/json.hpp>

#include "game/game_driver.h"
#include "game/replay.h"

namespace zumbra::gfx {
class ResourceStore;
}

namespace zumbra::sim {

// Exit statuses of --replay beyond 0 (all matched) and 2 (a damaged file).
inline constexpr int kReplayDiverged = 3;

struct ReplayRun {
  nlohmann::ordered_json output;  // {"world": {...}, "events": [...]}
  game::WatchVerdict verdict;
};

// Takes the replay by value: the player keeps it while it plays, with no second copy.
ReplayRun PlayReplay(game::Replay replay, const gfx::ResourceStore& store);

// Reads and plays the file, prints the JSON and returns the exit status; messages go to
// stderr.
int RunReplayFile(const std::string& path, const gfx::ResourceStore& store);

}  // namespace zumbra::sim
