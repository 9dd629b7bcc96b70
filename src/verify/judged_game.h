#pragma once
// A game as the judge plays it: the standard playfield, no window, no sound, no drawing. It
// starts as a program just started (Activate), so that every field New Game leaves alone is
// as a fresh program has it until the replay's carried values are put in.

#include "game/game.h"
#include "game/random.h"
#include "gfx/surface.h"

namespace zumbra::verify {

// Takes every call and shows nothing: a judged game has no window, sound or player.
class QuietHost : public game::GameHost {
 public:
  void ShowCanIcons(std::int16_t) override {}
  void SetTimerEnabled(bool) override {}
  bool PauseChecked() const override { return false; }
  void SetPauseChecked(bool) override {}
  bool SoundChecked() const override { return false; }
  bool MusicChecked() const override { return false; }
  void StartMusic() override {}
  void PlaySpraySound() override {}
  void PlayCanLostSound() override {}
  void StopEffectSounds() override {}
  void StopMusic() override {}
  void ConfineCursor() override {}
  void ReleaseCursor() override {}
  void ReleaseCapture() override {}
  void SetScoreCaption(std::string_view) override {}
  void PlayfieldChanged(std::span<const game::PlayfieldRect>) override {}
  void ShowGameOverMessage(std::string_view) override {}
  void CheckHighScore(game::World&) override {}
  void FocusNewGame() override {}
};

struct JudgedGame {
  JudgedGame();

  QuietHost host;
  game::Random random;
  // Only its size is read: nothing is drawn.
  gfx::Surface imgSpace;
  gfx::Surface imgWork;
  game::Game game;
};

}  // namespace zumbra::verify
