#pragma once
// A game with its playfield, back buffer and sprites but no window: activated and started,
// ready to tick (or only activated, when start is false). The runner, the benchmarks and the
// tests that need the real pictures use it.

#include <cstdint>

#include "game/game.h"
#include "gfx/game_sprites.h"
#include "gfx/surface.h"

namespace zumbra::gfx {
class ResourceStore;
}

namespace zumbra::sim {

struct HeadlessGame {
  HeadlessGame(game::GameHost& host, std::uint64_t seed, int width, int height,
               const gfx::ResourceStore& store, bool start = true);

  // All 40 bees awake and spread over the field, every kind, so that every tick draws a
  // full swarm.
  void FillSwarm();

  game::Random random;
  gfx::Surface imgSpace;
  gfx::Surface imgWork;
  gfx::GameSprites sprites;
  game::Game game;
};

}  // namespace zumbra::sim
