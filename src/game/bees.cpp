// The swarm: steering, moving, stinging, touching the can and drawing every active bee.

#include <cstdlib>

#include "game/game.h"
#include "gfx/game_sprites.h"
#include "gfx/surface.h"

namespace zumbra::game {

namespace {
constexpr std::int16_t kFleeStep = -8;
constexpr std::int16_t kDiveStep = 8;
constexpr std::int16_t kReenterY = -120;
constexpr std::int16_t kStingerLife = 20;
constexpr std::int16_t kStingerCooldown = 5;

// Where each kind's frame is drawn from the bee's position, and its frame height.
struct BeeLook {
  std::int16_t dx, dy, frame_height;
};
constexpr BeeLook kBeeLooks[kBeeKinds] = {{-20, -14, 27}, {-25, -15, 30}, {-21, -14, 29},
                                          {-30, -20, 41}, {-30, -21, 42}, {-30, -26, 52}};
}  // namespace

void Game::UpdateBees() {
  World& w = world;
  const int last = LastBeeSlot(w.LastActiveBee);
  for (int i = 0; i <= last; ++i) {
    SteerBee(i);
    MoveBee(i);
    // Only the first bee to pass the sting test in a tick stings: the cool-down stops the rest.
    if (w.BeeY[i] > 20 && w.BeeY[i] < w.CanY - 60 && w.StingerCooldown == 0) {
      if (w.BeeKind[i] > random_(48) && w.RespawnDelay == 0) {
        LaunchStinger(static_cast<std::int16_t>(i));
      }
    }
    w.BeeFrame[i] = Add16(w.BeeFrame[i], 1);
    if (w.BeeFrame[i] == 2) w.BeeFrame[i] = 0;
    if (std::abs(w.BeeX[i] - w.CanX) < 20 && std::abs(w.BeeY[i] - w.CanY) < 30 &&
        w.RespawnDelay == 0) {
      LoseCan();  // the bee itself flies on
    }
    const int kind = KindIndex(w.BeeKind[i]);
    const BeeLook& look = kBeeLooks[kind];
    DrawWork(sprites_.Bee(kind), Add16(w.BeeX[i], look.dx), Add16(w.BeeY[i], look.dy),
             w.BeeFrame[i], look.frame_height);
  }
}

// The vertical step: flee or dive while the can is gone, resume, turn back in the band,
// start down near the top; and the random sideways reversal.
void Game::SteerBee(int i) {
  World& w = world;
  const std::int16_t flee_line = Add16(w.CanY, -40);
  if (w.RespawnDelay > 0 && w.BeeY[i] <= flee_line) w.BeeDY[i] = kFleeStep;
  if (w.RespawnDelay > 0 && w.BeeY[i] > flee_line) w.BeeDY[i] = kDiveStep;
  // Only the fleeing bees resume; a diving bee keeps its speed.
  if (w.BeeDY[i] == kFleeStep && w.RespawnDelay == 0) w.BeeDY[i] = Add16(random_(2), 1);
  // Bees in the turning band may hover or climb back.
  if (w.RespawnDelay == 0 && w.CanY - 100 < w.BeeY[i] && w.BeeY[i] < w.CanY - 96) {
    if (w.BeeKind[i] + 1 < random_(20)) w.BeeDY[i] = static_cast<std::int16_t>(-random_(3));
  }
  if (w.RespawnDelay == 0 && w.BeeY[i] < 100) {
    if (w.BeeKind[i] + 1 > random_(20)) w.BeeDY[i] = Add16(random_(2), 1);
  }
  if (w.BeeKind[i] > random_(32)) w.BeeDX[i] = static_cast<std::int16_t>(-w.BeeDX[i]);
}

// The move and the walls: the left wall drops a bee 20 pixels, the right wall only 10.
void Game::MoveBee(int i) {
  World& w = world;
  w.BeeX[i] = Add16(w.BeeX[i], w.BeeDX[i]);
  w.BeeY[i] = Add16(w.BeeY[i], w.BeeDY[i]);
  if (w.BeeX[i] < 0) {
    w.BeeX[i] = 0;
    w.BeeY[i] = Add16(w.BeeY[i], 20);
    w.BeeDX[i] = static_cast<std::int16_t>(-w.BeeDX[i]);
  }
  const std::int16_t right = Add16(PlayfieldWidth(), -40);
  if (w.BeeX[i] > right) {
    w.BeeX[i] = right;
    w.BeeY[i] = Add16(w.BeeY[i], 10);
    w.BeeDX[i] = static_cast<std::int16_t>(-w.BeeDX[i]);
  }
  if (w.BeeY[i] > PlayfieldHeight()) w.BeeY[i] = kReenterY;
}

void Game::LaunchStinger(std::int16_t bee) {
  World& w = world;
  int s = 0;
  while (s < kUsedShotSlots && w.StingerLife[s] != 0) ++s;
  if (s == kUsedShotSlots) return;
  w.StingerLife[s] = kStingerLife;
  w.StingerDY[s] = kStingerStep;
  w.StingerX[s] = Add16(w.BeeX[bee], -5);
  w.StingerY[s] = Add16(w.BeeY[bee], 20);
  w.StingerCooldown = kStingerCooldown;
}

}  // namespace zumbra::game
