// The player's can: moving and drawing it, firing spray shots, their flight and their hits,
// and losing a can.

#include <cstdlib>

#include "game/game.h"
#include "gfx/game_sprites.h"
#include "gfx/surface.h"

namespace zumbra::game {

namespace {
constexpr std::int16_t kShotLife = 18;
constexpr std::int16_t kFireCooldown = 5;
constexpr std::int16_t kRespawnDelay = 16;
constexpr std::int16_t kMaxCans = 5;
constexpr std::int32_t kExtraCanThresholds[] = {5000, 10000, 15000, 20000};

bool Within(std::int16_t a, std::int16_t b, int reach) {
  return std::abs(a - b) < reach;
}
}  // namespace

void Game::MoveCan() {
  World& w = world;
  w.CanX = Add16(w.CanX, w.CanDX);
  if (w.CanX < 0) w.CanX = 0;
  const std::int16_t right = Add16(PlayfieldWidth(), -40);
  if (w.CanX > right) w.CanX = right;
  DrawWork(*sprites_.CAN, Add16(w.CanX, -20), Add16(w.CanY, -30), 0, 60);
}

void Game::FireSpray() {
  World& w = world;
  int s = 0;
  while (s < kUsedShotSlots && w.SprayLife[s] != 0) ++s;
  if (s == kUsedShotSlots) return;
  if (host_.SoundChecked()) host_.PlaySpraySound();
  w.SprayFrame[s] = 0;
  w.SprayLife[s] = kShotLife;
  w.SprayDY[s] = kShotStep;
  w.SprayX[s] = w.CanX;
  w.SprayY[s] = Add16(w.CanY, -40);
  w.FireCooldown = kFireCooldown;
}

void Game::UpdateSprays() {
  World& w = world;
  for (int i = 0; i < kUsedShotSlots; ++i) {
    if (w.SprayLife[i] <= 0) continue;
    w.SprayY[i] = Add16(w.SprayY[i], w.SprayDY[i]);
    // A shot at the top edge stays there until its life runs out, still able to hit.
    if (w.SprayY[i] < 0) w.SprayY[i] = 0;
    // Drawn before the hit test, so a shot that hits is seen on that tick.
    DrawWork(*sprites_.SPRAY, Add16(w.SprayX[i], -20), Add16(w.SprayY[i], -20), w.SprayFrame[i],
             40);
    w.SprayFrame[i] = Add16(w.SprayFrame[i], 1);
    if (w.SprayFrame[i] > 3) w.SprayFrame[i] = 2;
    const int last = LastBeeSlot(w.LastBee);
    for (int j = 0; j <= last; ++j) {
      if (Within(w.SprayX[i], w.BeeX[j], 20) && Within(w.SprayY[i], w.BeeY[j], 20)) {
        KillBee(i, j);
        break;
      }
    }
    if (w.SprayLife[i] > 0) --w.SprayLife[i];
  }
}

void Game::KillBee(int shot, int bee) {
  World& w = world;
  const std::int32_t new_score = Add32(w.Score, w.BeeScoreTable[KindIndex(w.BeeKind[bee])]);
  // A threshold gives its can only on the kill that first carries the score across it.
  for (std::int32_t threshold : kExtraCanThresholds) {
    if (new_score >= threshold && w.Score < threshold && w.CansLeft < kMaxCans) ++w.CansLeft;
  }
  w.Score = new_score;
  UpdateCanIcons();
  // The poof starts where the shot was, in the poof slot of the shot's number.
  w.PoofX[shot] = w.SprayX[shot];
  w.PoofY[shot] = w.SprayY[shot];
  w.PoofFrame[shot] = 0;
  w.SprayLife[shot] = 0;
  SpawnBee(static_cast<std::int16_t>(bee), Add16(w.BeeKind[bee], 1));
  if (w.LastActiveBee < w.LastBee && random_(100) < 20) ++w.LastActiveBee;
}

void Game::LoseCan() {
  World& w = world;
  if (host_.SoundChecked()) host_.PlayCanLostSound();
  w.CanFadeX = w.CanX;
  w.CanFadeY = w.CanY;
  w.CanFadeFrame = 0;
  w.CanDX = 0;
  if (w.CansLeft > 0) {
    --w.CansLeft;
    w.RespawnDelay = kRespawnDelay;
  }
  UpdateCanIcons();
}

}  // namespace zumbra::game
