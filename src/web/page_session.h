#pragma once
// One page's game: the world, its playfield and back buffer, the sprites, the queued host
// calls and the table, plus the playfield as RGBA bytes for the page's canvas.

#include <cstdint>
#include <vector>

#include "game/game.h"
#include "game/random.h"
#include "gfx/game_sprites.h"
#include "gfx/surface.h"
#include "web/page_high_scores.h"
#include "web/web_host.h"

namespace zumbra::web {

inline constexpr int kPlayfieldWidth = 569;
inline constexpr int kPlayfieldHeight = 385;

class PageSession {
 public:
  explicit PageSession(std::uint64_t seed);

  // The main window's first activation: sprites made, playfield cleared, can drawn.
  void Activate();

  // Brings the RGBA copy up to date with the rectangles repainted since the last call and
  // keeps them listed for the page (the whole field when there were too many).
  void CopyChangedPixels();

  const std::uint8_t* Rgba() const { return rgba_.data(); }

  PageHighScores high_scores;
  WebHost host{high_scores};
  game::Random random;
  gfx::Surface imgSpace{kPlayfieldWidth, kPlayfieldHeight};
  gfx::Surface imgWork;
  gfx::GameSprites sprites;
  game::Game game{host, random, sprites, imgWork, imgSpace};

 private:
  void CopyRect(int left, int top, int width, int height);

  std::vector<std::uint8_t> rgba_;  // made once, before any game
};

}  // namespace zumbra::web
