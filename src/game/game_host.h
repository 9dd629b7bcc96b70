#pragma once
// What the simulation needs of the window and the sound: the main window implements it,
// tests and zumbra-sim implement it with a recorder.

#include <cstdint>
#include <span>
#include <string_view>

#include "game/damage_list.h"

namespace zumbra::game {

struct World;

class GameHost {
 public:
  virtual ~GameHost() = default;

  // Shows the can icons Life1..Life<count> and hides the others.
  virtual void ShowCanIcons(std::int16_t count) = 0;
  // Switches the 100 ms game timer Timer1 on or off.
  virtual void SetTimerEnabled(bool enabled) = 0;
  // The check mark of the Pause menu item.
  virtual bool PauseChecked() const = 0;
  virtual void SetPauseChecked(bool checked) = 0;
  // The check marks of the Sound and Music options.
  virtual bool SoundChecked() const = 0;
  virtual bool MusicChecked() const = 0;
  // Rewinds the music to its start and plays it.
  virtual void StartMusic() = 0;
  // Plays the spray shot (stopping the can-lost sound first).
  virtual void PlaySpraySound() = 0;
  // Plays the can-lost sound (stopping the spray sound first).
  virtual void PlayCanLostSound() = 0;
  // Stops the spray sound, then the can-lost sound.
  virtual void StopEffectSounds() = 0;
  // Stops the music, keeping its position.
  virtual void StopMusic() = 0;
  // Holds the mouse cursor inside the main window's outer rectangle.
  virtual void ConfineCursor() = 0;
  // Lets the cursor go anywhere again.
  virtual void ReleaseCursor() = 0;
  // Ends any mouse capture held by a control.
  virtual void ReleaseCapture() = 0;
  // Sets the caption of the score panel pnlScore.
  virtual void SetScoreCaption(std::string_view caption) = 0;
  // These rectangles of the playfield imgSpace were just repainted: show them.
  virtual void PlayfieldChanged(std::span<const PlayfieldRect> changed) = 0;
  // Shows the game-over text in a modal "Information" box with OK; returns when closed.
  virtual void ShowGameOverMessage(std::string_view text) = 0;
  // The high-score check run at game over; may set EnteringHighScore while it asks.
  virtual void CheckHighScore(World& world) = 0;
  // Gives the keyboard focus to the New Game button btnNew.
  virtual void FocusNewGame() = 0;
};

}  // namespace zumbra::game
