#include "verify/judged_game.h"

#include "gfx/bitmap_resource.h"
#include "gfx/game_sprites.h"
#include "verify/verify.h"

namespace zumbra::verify {
namespace {

// The game names its sprites even when it does not draw them, so they exist; one set, made
// once and only ever read, serves every judge at once.
const gfx::GameSprites& Sprites() {
  static const gfx::GameSprites sprites = [] {
    gfx::GameSprites made;
    made.Create(gfx::EmbeddedResources());
    return made;
  }();
  return sprites;
}

}  // namespace

JudgedGame::JudgedGame()
    : imgSpace(kBoardWidth, kBoardHeight), game(host, random, Sprites(), imgWork, imgSpace) {
  game.SetDrawing(false);
  game.Activate();
}

}  // namespace zumbra::verify
