// The world side of the player's input: the keyboard hook, key release, the mouse over the
// playfield and Pause. None of it moves or draws; the next tick consumes the requests.

#include "game/game.h"

namespace zumbra::game {

namespace {
constexpr std::int16_t kBaseKeyStep = 20;
constexpr std::int16_t kKeyStepGrowth = 4;
constexpr std::int16_t kMaxKeyStep = 64;
constexpr std::int16_t kPushBackBand = 20;
constexpr std::int16_t kPushBack = 20;
}  // namespace

bool Game::AppMessage(std::uint16_t message, std::uint16_t key) {
  if (message != WM_KEYDOWN) return false;
  if (key != VK_SPACE && key != VK_LEFT && key != VK_UP && key != VK_RIGHT) return false;
  // With no game running the key goes on to the focused control.
  if (!world.GameRunning) return false;
  World& w = world;
  w.CanDX = 0;
  // The step is taken before it grows: 20, 24, ... 64.
  if (key == VK_LEFT || key == VK_RIGHT) {
    w.CanDX = key == VK_LEFT ? static_cast<std::int16_t>(-w.KeyStep) : w.KeyStep;
    if (w.KeyStep < kMaxKeyStep) w.KeyStep = Add16(w.KeyStep, kKeyStepGrowth);
  }
  if (key == VK_UP || key == VK_SPACE) w.FireRequested = true;
  return true;
}

void Game::FormKeyUp() {
  world.CanDX = 0;
  world.KeyStep = kBaseKeyStep;
  world.FireRequested = false;
}

std::int16_t Game::imgSpaceMouseMove(std::int16_t x) {
  // Both tests read the cursor position from before either move, so on a field narrower
  // than the two bands the second move wins.
  std::int16_t push = 0;
  if (x > PlayfieldWidth() - kPushBackBand) push = static_cast<std::int16_t>(-kPushBack);
  if (x < kPushBackBand) push = kPushBack;
  world.CanX = x;
  return push;
}

void Game::imgSpaceMouseDown() {
  world.FireRequested = true;
}

void Game::PauseClick() {
  const bool paused = !host_.PauseChecked();
  host_.SetPauseChecked(paused);
  host_.SetTimerEnabled(!paused);
  if (paused) {
    host_.ReleaseCursor();
  } else {
    host_.ConfineCursor();
  }
}

}  // namespace zumbra::game
