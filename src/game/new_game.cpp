// Starting a game: the world reset, fresh bees and the can icons; and the world side of
// the main window's first activation.

#include "game/game.h"

#include "gfx/game_sprites.h"
#include "gfx/surface.h"

namespace zumbra::game {

namespace {
constexpr gfx::ColorRef kBlack = 0x00000000;
}  // namespace

Game::Game(GameHost& host, Random& random, const gfx::GameSprites& sprites, gfx::Surface& imgWork,
           gfx::Surface& imgSpace)
    : host_(host), random_(random), sprites_(sprites), imgWork_(imgWork), imgSpace_(imgSpace) {}

std::int16_t Game::PlayfieldWidth() const {
  return static_cast<std::int16_t>(imgSpace_.Width());
}
std::int16_t Game::PlayfieldHeight() const {
  return static_cast<std::int16_t>(imgSpace_.Height());
}

void Game::Activate() {
  host_.SetTimerEnabled(false);
  for (int k = 0; k < kBeeKinds; ++k) world.BeeScoreTable[k] = kBeeScores[k];
  world.CanX = static_cast<std::int16_t>(PlayfieldWidth() / 2);
  world.CanY = Add16(PlayfieldHeight(), -35);
  if (drawing_) {
    // The back buffer takes the playfield's size before anything draws into it.
    imgWork_.SetSize(imgSpace_.Width(), imgSpace_.Height());
    imgSpace_.FillRect(0, 0, imgSpace_.Width(), imgSpace_.Height(), kBlack);
    sprites_.CAN->Draw(Add16(world.CanX, -20), Add16(world.CanY, -30), 0, 60, imgSpace_);
    const PlayfieldRect whole = {0, 0, PlayfieldWidth(), PlayfieldHeight()};
    host_.PlayfieldChanged({&whole, 1});
  }
  // The back buffer is new and the playfield was painted directly: nothing is known of either.
  work_damage_.MarkWhole();
  shown_damage_.MarkWhole();
  world.GameRunning = false;
}

void Game::NewGame() {
  World& w = world;
  w.LastBee = 39;
  w.CansLeft = 3;
  w.LastActiveBee = 6;
  w.EnteringHighScore = false;
  w.Score = 0;
  w.CanX = static_cast<std::int16_t>(PlayfieldWidth() / 2);
  w.CanY = Add16(PlayfieldHeight(), -35);
  w.CanDX = 0;
  w.KeyStep = 20;
  w.FireRequested = false;
  w.FireCooldown = 0;
  w.RespawnDelay = 0;
  for (std::int16_t i = 0; i <= w.LastBee; ++i) SpawnBee(i, 0);
  for (int i = 0; i < kUsedShotSlots; ++i) {
    w.PoofX[i] = OffField;
    w.PoofY[i] = OffField;
    w.PoofFrame[i] = 0;
    w.SprayX[i] = OffField;
    w.SprayY[i] = OffField;
    w.SprayLife[i] = 0;
    w.StingerX[i] = OffField;
    w.StingerY[i] = OffField;
    w.StingerLife[i] = 0;
  }
  w.CanFadeX = OffField;
  w.CanFadeY = OffField;
  w.CanFadeFrame = 0;
  UpdateCanIcons();
  if (host_.MusicChecked()) host_.StartMusic();
  host_.SetTimerEnabled(true);
  host_.SetPauseChecked(false);
  w.GameRunning = true;
  host_.ConfineCursor();
}

// The draws are taken in a fixed order so that a seed replays the same swarm.
void Game::SpawnBee(std::int16_t index, std::int16_t kind) {
  if (kind > 5) kind = 0;
  World& w = world;
  w.BeeX[index] = Add16(random_(PlayfieldWidth() - 20), 10);
  w.BeeY[index] = static_cast<std::int16_t>(-40 * (kind + 1));
  w.BeeDX[index] = Add16(kind + 1, random_(6));
  if (random_(100) < 50) w.BeeDX[index] = static_cast<std::int16_t>(-w.BeeDX[index]);
  w.BeeDY[index] = Add16(random_(2), 1);
  w.BeeFrame[index] = 0;
  w.BeeKind[index] = kind;
}

void Game::UpdateCanIcons() {
  std::int16_t shown = world.CansLeft;
  if (shown < 0) shown = 0;
  if (shown > 5) shown = 5;
  host_.ShowCanIcons(shown);
}

}  // namespace zumbra::game
