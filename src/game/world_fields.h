#pragma once
// The world's fields by name, in one fixed order: the replay file lists them this way and the
// check value hashes them this way. SoundAvailable and EnteringHighScore are left out: the
// window sets them (the sound devices, the name dialog), not the rules, so they differ between
// the window and a headless run of the same game.

#include <type_traits>

#include "game/world.h"

namespace zumbra::game {

// Calls visit(name, field) for each field; field is a bool, an integer or a fixed table.
template <typename W, typename Visit>
requires std::is_same_v<std::remove_const_t<W>, World>
void VisitWorldFields(W& w, Visit&& visit) {
  visit("Score", w.Score);
  visit("CansLeft", w.CansLeft);
  visit("CanX", w.CanX);
  visit("CanY", w.CanY);
  visit("CanDX", w.CanDX);
  visit("KeyStep", w.KeyStep);
  visit("FireRequested", w.FireRequested);
  visit("FireCooldown", w.FireCooldown);
  visit("StingerCooldown", w.StingerCooldown);
  visit("RespawnDelay", w.RespawnDelay);
  visit("LastBee", w.LastBee);
  visit("LastActiveBee", w.LastActiveBee);
  visit("GameRunning", w.GameRunning);
  visit("BeeScoreTable", w.BeeScoreTable);
  visit("BeeX", w.BeeX);
  visit("BeeY", w.BeeY);
  visit("BeeDX", w.BeeDX);
  visit("BeeDY", w.BeeDY);
  visit("BeeFrame", w.BeeFrame);
  visit("BeeKind", w.BeeKind);
  visit("SprayFrame", w.SprayFrame);
  visit("SprayX", w.SprayX);
  visit("SprayY", w.SprayY);
  visit("SprayDY", w.SprayDY);
  visit("SprayLife", w.SprayLife);
  visit("StingerX", w.StingerX);
  visit("StingerY", w.StingerY);
  visit("StingerDY", w.StingerDY);
  visit("StingerLife", w.StingerLife);
  visit("PoofX", w.PoofX);
  visit("PoofY", w.PoofY);
  visit("PoofFrame", w.PoofFrame);
  visit("CanFadeX", w.CanFadeX);
  visit("CanFadeY", w.CanFadeY);
  visit("CanFadeFrame", w.CanFadeFrame);
}

// Copies every listed field; the window's own flags stay as they are in `to`.
inline void CopyWorldFields(const World& from, World& to) {
  const bool sound_available = to.SoundAvailable;
  const bool entering = to.EnteringHighScore;
  to = from;
  to.SoundAvailable = sound_available;
  to.EnteringHighScore = entering;
}

}  // namespace zumbra::game
