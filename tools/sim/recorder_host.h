#pragma once
// A GameHost that keeps the window's check marks and timer as plain flags and records every
// call the simulation makes, in order, for zumbra-sim and the tests.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/game_host.h"

namespace zumbra::sim {

class RecorderHost : public game::GameHost {
 public:
  bool timer_enabled = false;
  bool pause_checked = false;
  bool sound_checked = true;
  bool music_checked = true;
  // The tick that the recorded calls belong to (0 before the first tick).
  std::int64_t tick = 0;

  // Every call so far, oldest first: {"tick": T, "call": name, ...arguments}. The score
  // caption is recorded only when its text changes, and repaints are not recorded.
  const nlohmann::ordered_json& Events() const { return events_; }
  const std::string& ScoreCaption() const { return score_caption_; }

  void ShowCanIcons(std::int16_t count) override;
  void SetTimerEnabled(bool enabled) override;
  bool PauseChecked() const override { return pause_checked; }
  void SetPauseChecked(bool checked) override;
  bool SoundChecked() const override { return sound_checked; }
  bool MusicChecked() const override { return music_checked; }
  void StartMusic() override { Record("StartMusic"); }
  void PlaySpraySound() override { Record("PlaySpraySound"); }
  void PlayCanLostSound() override { Record("PlayCanLostSound"); }
  void StopEffectSounds() override { Record("StopEffectSounds"); }
  void StopMusic() override { Record("StopMusic"); }
  void ConfineCursor() override { Record("ConfineCursor"); }
  void ReleaseCursor() override { Record("ReleaseCursor"); }
  void ReleaseCapture() override { Record("ReleaseCapture"); }
  void SetScoreCaption(std::string_view caption) override;
  void PlayfieldChanged(std::span<const game::PlayfieldRect>) override {}
  void ShowGameOverMessage(std::string_view text) override;
  void CheckHighScore(game::World& world) override;
  void FocusNewGame() override { Record("FocusNewGame"); }

 private:
  nlohmann::ordered_json& Record(const char* call);

  nlohmann::ordered_json events_ = nlohmann::ordered_json::array();
  std::string score_caption_ = "Score: 0";
};

}  // namespace zumbra::sim
