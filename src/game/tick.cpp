// The 100 ms tick: the phases in their fixed order, and the game-over sequence it ends with.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/damage_union.h"
#include "game/game.h"
#include "gfx/sprite.h"
#include "gfx/surface.h"

namespace zumbra::game {

void Game::Timer1Timer() {
  World& w = world;
  if (drawing_) ClearWork();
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
  if (drawing_) PresentWork();
  // Requests act on the next tick only; they are never queued.
  w.CanDX = 0;
  w.FireRequested = false;
  if (w.CansLeft == 0 && w.RespawnDelay <= 0) GameOver();
}

// Only what the last frame painted can be other than black, so only that is cleared,
// rectangle by rectangle: merging a frame's own rectangles first cost more than it saved.
void Game::ClearWork() {
  if (work_damage_.Whole()) {
    imgWork_.FillRect(0, 0, imgWork_.Width(), imgWork_.Height(), 0);
  } else {
    for (const PlayfieldRect& r : work_damage_.Rects()) {
      imgWork_.FillRect(r.left, r.top, r.left + r.width, r.top + r.height, 0);
    }
  }
  work_damage_.Clear();
}

void Game::DrawWork(const gfx::TSprite& sprite, std::int16_t x, std::int16_t y, std::int16_t frame,
                    std::int16_t frame_height) {
  if (!drawing_) return;
  sprite.Draw(x, y, frame, frame_height, imgWork_);
  work_damage_.Add(x, y, sprite.Bitmap()->Width(), frame_height, imgWork_.Width(),
                   imgWork_.Height());
}

void Game::ShowScore() {
  char caption[24];
  std::snprintf(caption, sizeof caption, "Score: %d", static_cast<int>(world.Score));
  host_.SetScoreCaption(caption);
}

// The playfield then equals the back buffer everywhere. Pixels can differ only where the
// shown frame or the new one painted, so only those rectangles are copied and repainted.
// A sprite's rectangles in the two frames mostly overlap, so they are merged for the copy.
void Game::PresentWork() {
  if (shown_damage_.Whole() || work_damage_.Whole()) {
    const PlayfieldRect whole = {0, 0, static_cast<std::int16_t>(imgWork_.Width()),
                                 static_cast<std::int16_t>(imgWork_.Height())};
    CopyToPlayfield(whole);
    host_.PlayfieldChanged({&whole, 1});
  } else {
    MergedRects merged;
    const std::size_t count = MergeRects(shown_damage_.Rects(), work_damage_.Rects(), merged);
    for (std::size_t i = 0; i < count; ++i) CopyToPlayfield(merged[i]);
    // One list for both frames' rectangles: the window gathers and shows them in one go.
    const auto shown = shown_damage_.Rects(), work = work_damage_.Rects();
    std::copy(shown.begin(), shown.end(), changed_.begin());
    std::copy(work.begin(), work.end(), changed_.begin() + static_cast<std::ptrdiff_t>(shown.size()));
    host_.PlayfieldChanged({changed_.data(), shown.size() + work.size()});
  }
  shown_damage_ = work_damage_;
}

void Game::CopyToPlayfield(const PlayfieldRect& r) {
  imgSpace_.BitBlt(r.left, r.top, r.width, r.height, imgWork_, r.left, r.top, gfx::Rop::SrcCopy);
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
