#pragma once
// The page's side of the game's host calls. The page cannot block inside a tick, so every
// call is queued, in order, for the page to carry out after the tick returns; the check marks
// and the score caption are kept here so the game can read them back at once. Fixed storage:
// queuing allocates nothing.

#include <cstdint>
#include <span>
#include <string_view>

#include "game/game_driver.h"
#include "game/game_host.h"
#include "game/world.h"

namespace zumbra::web {

// What the page is asked to do, in the order the game asked.
enum class HostCall : std::int32_t {
  ShowCanIcons = 1,     // argument: the number of icons shown
  SetTimerEnabled = 2,  // argument: 1 on, 0 off
  SetPauseChecked = 3,  // argument: 1 checked
  StartMusic = 4,
  PlaySpraySound = 5,
  PlayCanLostSound = 6,
  StopEffectSounds = 7,
  StopMusic = 8,
  ConfineCursor = 9,
  ReleaseCursor = 10,
  ReleaseCapture = 11,
  ShowGameOverMessage = 12,  // the text is MessageText()
  CheckHighScore = 13,       // argument: 1 when the final score earns a place
  FocusNewGame = 14,
  ShowError = 15,     // the text is ErrorText()
  GameRecorded = 16,  // a game of the player's own ended; its file is the last replay
};

struct QueuedCall {
  HostCall call;
  std::int32_t argument;
};

// Decides at game over whether the final score earns a place; the page's table lives behind it.
class HighScoreCheck {
 public:
  virtual ~HighScoreCheck() = default;
  virtual bool Qualifies(std::int32_t score) = 0;
};

class WebHost : public game::GameHost {
 public:
  static constexpr int kCapacity = 256;

  explicit WebHost(HighScoreCheck& check) : check_(check) {}

  std::span<const QueuedCall> Calls() const { return {calls_, static_cast<std::size_t>(count_)}; }
  void ClearCalls() { count_ = 0; }

  // Queues a report for an error that escaped a handler.
  void QueueError(std::string_view text);
  // Queues the word that the last replay is a game the player just finished.
  void QueueGameRecorded() { Queue(HostCall::GameRecorded); }

  const char* MessageText() const { return message_; }
  const char* ErrorText() const { return error_; }
  const char* ScoreCaption() const { return caption_; }
  bool TimerEnabled() const { return timer_enabled_; }

  std::span<const game::PlayfieldRect> ChangedRects() const {
    return {changed_, static_cast<std::size_t>(changed_count_)};
  }
  bool WholeChanged() const { return whole_changed_; }
  void ClearChanged() {
    changed_count_ = 0;
    whole_changed_ = false;
  }

  // While the driver plays a replay the cursor is not held and the table is not asked.
  void SetDriver(const game::GameDriver* driver) { driver_ = driver; }

  void SetSoundChecked(bool checked) { sound_checked_ = checked; }
  void SetMusicChecked(bool checked) { music_checked_ = checked; }

  void ShowCanIcons(std::int16_t count) override;
  void SetTimerEnabled(bool enabled) override;
  bool PauseChecked() const override { return pause_checked_; }
  void SetPauseChecked(bool checked) override;
  bool SoundChecked() const override { return sound_checked_; }
  bool MusicChecked() const override { return music_checked_; }
  void StartMusic() override { Queue(HostCall::StartMusic); }
  void PlaySpraySound() override { Queue(HostCall::PlaySpraySound); }
  void PlayCanLostSound() override { Queue(HostCall::PlayCanLostSound); }
  void StopEffectSounds() override { Queue(HostCall::StopEffectSounds); }
  void StopMusic() override { Queue(HostCall::StopMusic); }
  void ConfineCursor() override;
  void ReleaseCursor() override { Queue(HostCall::ReleaseCursor); }
  void ReleaseCapture() override { Queue(HostCall::ReleaseCapture); }
  void SetScoreCaption(std::string_view caption) override;
  void PlayfieldChanged(std::span<const game::PlayfieldRect> changed) override;
  void ShowGameOverMessage(std::string_view text) override;
  void CheckHighScore(game::World& world) override;
  void FocusNewGame() override { Queue(HostCall::FocusNewGame); }

 private:
  static constexpr int kRectCapacity = 256;

  void Queue(HostCall call, std::int32_t argument = 0);

  bool Watching() const { return driver_ != nullptr && driver_->Watching(); }

  HighScoreCheck& check_;
  const game::GameDriver* driver_ = nullptr;
  QueuedCall calls_[kCapacity] = {};
  int count_ = 0;
  bool timer_enabled_ = false;
  bool pause_checked_ = false;
  bool sound_checked_ = true;
  bool music_checked_ = true;
  char message_[128] = {};
  char error_[256] = {};
  char caption_[32] = "Score: 0";
  game::PlayfieldRect changed_[kRectCapacity] = {};
  int changed_count_ = 0;
  bool whole_changed_ = false;
};

}  // namespace zumbra::web
