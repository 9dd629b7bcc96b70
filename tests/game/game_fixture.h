#pragma once
// A game on a 569 x 385 playfield with stand-in sprites: each is a solid block of its own
// colour, so a test can see what was drawn where, and a recording host.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game.h"
#include "gfx/game_sprites.h"
#include "gfx/surface.h"
#include "recorder_host.h"

namespace zumbra::testing {

inline constexpr gfx::ColorRef kMagenta = 0x00FF00FF;

// Solid sprites of the real pictures' sizes, one colour per picture.
struct BlockSprites : gfx::GameSprites {
  BlockSprites();
};

// The colour each block sprite paints, as a pixel of the back buffer.
gfx::Pixel BlockColor(const std::string& picture);

class GameTest : public ::testing::Test {
 protected:
  GameTest();

  // Calls recorded so far, e.g. "UpdateCanIcons", in order.
  std::vector<std::string> Calls() const;
  // Parks every bee far away and leaves only `count` active.
  void ClearSwarm(int active = 0);
  // Sets bee i to a position and step, kind 0 unless given.
  void PlaceBee(int i, int x, int y, int dx = 0, int dy = 0, int kind = 0);

  sim::RecorderHost host;
  game::Random random{12345};
  gfx::Surface imgSpace{569, 385};
  gfx::Surface imgWork;
  BlockSprites sprites;
  game::Game game{host, random, sprites, imgWork, imgSpace};
  game::World& w = game.world;
};

}  // namespace zumbra::testing
