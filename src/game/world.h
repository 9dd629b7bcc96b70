#pragma once
// The game world: every variable and parallel table of one game, as plain data.
// Integers are 16-bit signed except Score; a slot is free when its life is 0, an effect is
// idle while its x is below -50.

#include <cstdint>

namespace zumbra::game {

inline constexpr int kBeeSlots = 61;   // only 0..LastBee (39) are ever used
inline constexpr int kShotSlots = 11;  // sprays, stingers and poofs use 0..9
inline constexpr int kUsedShotSlots = 10;
inline constexpr int kBeeKinds = 6;
inline constexpr std::int16_t OffField = -200;   // where idle objects are parked
inline constexpr std::int16_t kIdleBelow = -50;  // an x below this counts as parked

// Rules that a world from outside is held to as well as played by.
inline constexpr std::int16_t kBeeScores[kBeeKinds] = {10, 20, 40, 80, 160, 320};
inline constexpr std::int16_t kShotStep = -20;    // a spray shot's rise each tick
inline constexpr std::int16_t kStingerStep = 16;  // a stinger's fall each tick

struct World {
  std::int32_t Score = 0;
  std::int16_t CansLeft = 0;
  std::int16_t CanX = 0;
  std::int16_t CanY = 0;
  std::int16_t CanDX = 0;
  std::int16_t KeyStep = 0;
  bool FireRequested = false;
  std::int16_t FireCooldown = 0;
  std::int16_t StingerCooldown = 0;
  std::int16_t RespawnDelay = 0;
  std::int16_t LastBee = 0;
  std::int16_t LastActiveBee = 0;
  bool GameRunning = false;
  bool EnteringHighScore = false;
  bool SoundAvailable = false;
  std::int16_t BeeScoreTable[kBeeKinds] = {};

  std::int16_t BeeX[kBeeSlots] = {};
  std::int16_t BeeY[kBeeSlots] = {};
  std::int16_t BeeDX[kBeeSlots] = {};
  std::int16_t BeeDY[kBeeSlots] = {};
  std::int16_t BeeFrame[kBeeSlots] = {};
  std::int16_t BeeKind[kBeeSlots] = {};

  std::int16_t SprayFrame[kShotSlots] = {};
  std::int16_t SprayX[kShotSlots] = {};
  std::int16_t SprayY[kShotSlots] = {};
  std::int16_t SprayDY[kShotSlots] = {};
  std::int16_t SprayLife[kShotSlots] = {};

  std::int16_t StingerX[kShotSlots] = {};
  std::int16_t StingerY[kShotSlots] = {};
  std::int16_t StingerDY[kShotSlots] = {};
  std::int16_t StingerLife[kShotSlots] = {};

  std::int16_t PoofX[kShotSlots] = {};
  std::int16_t PoofY[kShotSlots] = {};
  std::int16_t PoofFrame[kShotSlots] = {};

  std::int16_t CanFadeX = 0;
  std::int16_t CanFadeY = 0;
  std::int16_t CanFadeFrame = 0;
};

// A bee's kind as a table index and the last bee slot a loop may visit, whatever the world
// holds: a world from outside that the rules could never reach draws wrongly, never out of
// bounds.
constexpr int KindIndex(std::int16_t kind) {
  return kind >= 0 && kind < kBeeKinds ? kind : 0;
}
constexpr int LastBeeSlot(std::int16_t last) {
  return last < kBeeSlots ? last : kBeeSlots - 1;
}

// 16-bit signed arithmetic as the rules use it: results wrap like the original integers.
constexpr std::int16_t Add16(std::int32_t a, std::int32_t b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b));
}

// The score's 32-bit signed arithmetic: a sum past either end wraps round, as the original
// integers did, instead of overflowing.
constexpr std::int32_t Add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace zumbra::game
