// Falling stingers, and the two short effects: the poof of a killed bee and the fading can.

#include <cstdlib>

#include "game/game.h"
#include "gfx/game_sprites.h"
#include "gfx/surface.h"

namespace zumbra::game {

void Game::UpdateStingers() {
  World& w = world;
  for (int i = 0; i < kUsedShotSlots; ++i) {
    if (w.StingerLife[i] <= 0) continue;
    w.StingerY[i] = Add16(w.StingerY[i], w.StingerDY[i]);
    // Past the bottom the stinger is freed, but still drawn (outside) and tested this tick.
    if (w.StingerY[i] > PlayfieldHeight()) w.StingerLife[i] = 0;
    DrawWork(*sprites_.STINGER, Add16(w.StingerX[i], -4), Add16(w.StingerY[i], -10), 0, 20);
    if (std::abs(w.StingerX[i] - w.CanX) < 20 && std::abs(w.StingerY[i] - w.CanY) < 30) {
      // While the can is gone a stinger reaching its place only vanishes.
      w.StingerLife[i] = 0;
      if (w.RespawnDelay == 0) LoseCan();
    }
    if (w.StingerLife[i] > 0) --w.StingerLife[i];
  }
}

// An effect is advanced before it is drawn, so it shows frames 1, 2 and 3 and frame 0 only
// ever at the parking place.
void Game::UpdateEffects() {
  World& w = world;
  if (w.CanFadeX >= kIdleBelow) {
    w.CanFadeFrame = Add16(w.CanFadeFrame, 1);
    if (w.CanFadeFrame > 3) {
      w.CanFadeFrame = 0;
      w.CanFadeX = OffField;
    }
    DrawWork(*sprites_.CANFADE, Add16(w.CanFadeX, -30), Add16(w.CanFadeY, -30), w.CanFadeFrame, 60);
  }
  for (int i = 0; i < kUsedShotSlots; ++i) {
    if (w.PoofX[i] < kIdleBelow) continue;
    w.PoofFrame[i] = Add16(w.PoofFrame[i], 1);
    if (w.PoofFrame[i] > 3) {
      w.PoofFrame[i] = 0;
      w.PoofX[i] = OffField;
    }
    DrawWork(*sprites_.POOF, Add16(w.PoofX[i], -20), Add16(w.PoofY[i], -20), w.PoofFrame[i], 40);
  }
}

}  // namespace zumbra::game
