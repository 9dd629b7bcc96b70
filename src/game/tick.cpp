// The 100 ms tick: the phases in their fixed order, and the game-over sequence it ends with.

#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "gfx/surface.h"

namespace zumbra::game {

void Game::Timer1Timer() {
  World& w = world;
  ClearWork();
  if (w.RespawnDelay == 0) MoveCan();
  if (w.FireRequested && w.FireCooldown == 0 && w.RespawnDelay == 0) FireSpray();
  if (w.RespawnDelay > 0) --w.RespawnDelay;
  if (w.FireCooldown > 0) --w.FireCooldown;
  if (w.StingerCooldown > 0) --w.StingerCooldown;
  UpdateSprays();
  UpdateStingers();
  UpdateBees();
  UpdateEffects();
  ShowScore();
  PresentWork();
  // Requests act on the next tick only; they are never queued.
  w.CanDX = 0;
  w.FireRequested = false;
  if (w.CansLeft == 0 && w.RespawnDelay <= 0) GameOver();
}

void Game::ClearWork() {
  imgWork_.FillRect(0, 0, imgWork_.Width(), imgWork_.Height(), 0);
}

void Game::ShowScore() {
  char caption[24];
  std::snprintf(caption, sizeof caption, "Score: %d", static_cast<int>(world.Score));
  host_.SetScoreCaption(caption);
}

void Game::PresentWork() {
  imgSpace_.BitBlt(0, 0, imgWork_.Width(), imgWork_.Height(), imgWork_, 0, 0, gfx::Rop::SrcCopy);
  host_.PlayfieldChanged();
}

void Game::GameOverText(char (&text)[96]) const {
  std::snprintf(text, sizeof text, "Game Over !\r\n\r\nNo more Insecticide.\r\n\r\nScore = %d",
                static_cast<int>(world.Score));
}

void Game::GameOver() {
  host_.SetTimerEnabled(false);
  world.GameRunning = false;
  host_.ReleaseCursor();
  host_.ReleaseCapture();
  if (host_.SoundChecked()) host_.StopEffectSounds();
  char text[96];
  GameOverText(text);
  host_.ShowGameOverMessage(text);
  // The music plays on while the message is open.
  if (host_.MusicChecked()) host_.StopMusic();
  host_.CheckHighScore(world);
  host_.FocusNewGame();
}

}  // namespace zumbra::game
