#include "scripted_play.h"

namespace zumbra::sim {

void PlayScripted(game::GameDriver& driver, const game::World& world, std::int32_t max_ticks) {
  for (std::int32_t t = 1; t <= max_ticks && world.GameRunning; ++t) {
    // Two moves in one tick: only the second reaches the recording.
    driver.MouseMove(static_cast<std::int16_t>(60 + (t * 53) % 450));
    driver.MouseMove(static_cast<std::int16_t>(50 + (t * 37) % 470));
    if (t % 3 == 0) driver.MouseDown();
    if (t % 17 == 0) driver.KeyDown(game::VK_RIGHT);
    if (t % 17 == 1) driver.KeyUp();
    if (t == 42) {
      driver.Pause();
      driver.Pause();
    }
    driver.Tick();
  }
}

}  // namespace zumbra::sim
