#pragma once
// The fields New Game leaves as it found them (as Activate or the game before left them) that
// the play after it can read or hash: a game's start is New Game applied to them and to the
// generator. The cool-down and the score table steer the play; the shot frames and steps are
// only read once a shot sets them again, but the check value hashes them, so a start without
// them could not be told from a forged one.

#include <cstdint>
#include <optional>
#include <string>

#include "game/world.h"
#include "game/world_ranges.h"

namespace zumbra::game {

struct CarriedFields {
  std::int16_t StingerCooldown = 0;
  std::int16_t BeeScoreTable[kBeeKinds] = {};
  std::int16_t SprayFrame[kShotSlots] = {};
  std::int16_t SprayDY[kShotSlots] = {};
  std::int16_t StingerDY[kShotSlots] = {};

  bool operator==(const CarriedFields&) const = default;
};

// Calls visit(name, field) for each carried field, in the order a replay lists them; the
// fields have the same names in a World and in CarriedFields.
template <typename Fields, typename Visit>
void VisitCarriedFields(Fields& f, Visit&& visit) {
  visit("StingerCooldown", f.StingerCooldown);
  visit("BeeScoreTable", f.BeeScoreTable);
  visit("SprayFrame", f.SprayFrame);
  visit("SprayDY", f.SprayDY);
  visit("StingerDY", f.StingerDY);
}

CarriedFields CarriedFrom(const World& world);
void ApplyCarried(const CarriedFields& carried, World& world);

// What a program just started (Activate, no game yet) carries into its first game.
CarriedFields FreshProgramCarry();

// The first carried value no play can leave (where "SprayDY[2]", why "5 is none of 0, -20"),
// its field counted in VisitCarriedFields order; or none.
std::optional<WorldFault> FindCarriedFault(const CarriedFields& carried);

}  // namespace zumbra::game
