#pragma once
// Runs the simulation without a window: a seed, a playfield size, an optional starting
// state and a stream of input in; the final world and every call the game made out.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/game_driver.h"
#include "game/random.h"
#include "input_script.h"

namespace zumbra::gfx {
class ResourceStore;
}

namespace zumbra::sim {

struct RunOptions {
  std::uint64_t seed = 0;
  int width = 569;
  int height = 385;
  // Timer periods to run; without it the run ends once the timer is off and no input is left.
  std::optional<std::int64_t> ticks;
  // Overwrites the world right after the new game.
  std::optional<nlohmann::json> state;
  std::vector<InputEvent> input;
  // Back-buffer pictures to write after the given ticks.
  std::multimap<std::int64_t, std::string> pngs;
  // A game of this day's daily swarm: the generator starts from its state instead of the seed.
  std::string daily;
  game::RandomState daily_random;
  // Told of every game recorded, the last one when the run ends; null to record nothing.
  game::RecordingSink* recorded = nullptr;
};

// {"world": {...}, "events": [...]}. Raises StateError for a bad state.
nlohmann::ordered_json Run(const RunOptions& options, const gfx::ResourceStore& store);

// Longest run without --ticks, so that a world that never ends still stops.
inline constexpr std::int64_t kMaxTicks = 1'000'000;

}  // namespace zumbra::sim
