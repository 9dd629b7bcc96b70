#pragma once
// A made-up player for tests and examples: sweeps the mouse, fires every few ticks, taps the
// arrow keys now and then and pauses once, through the game driver, until the game is over
// or `max_ticks` have run.

#include <cstdint>

#include "game/game_driver.h"

namespace zumbra::sim {

void PlayScripted(game::GameDriver& driver, const game::World& world, std::int32_t max_ticks);

}  // namespace zumbra::sim
