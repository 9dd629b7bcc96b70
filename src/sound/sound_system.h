#pragma once
// The game's sounds: the spray and can-lost effects, the flight music, and the Sound and
// Music switches of the Options menu. Everything here runs on the GUI thread.

#include <QObject>

#include <memory>
#include <string>

#include "sound/media_player.h"

namespace zumbra::sound {

class AudioOutput;

// The Sound and Music check marks of the Options menu, kept by the main window.
class SoundSwitches {
 public:
  virtual ~SoundSwitches() = default;
  virtual bool SoundChecked() const = 0;
  virtual void SetSoundChecked(bool checked) = 0;
  virtual bool MusicChecked() const = 0;
  virtual void SetMusicChecked(bool checked) = 0;
};

class SoundSystem : public QObject {
  Q_OBJECT

 public:
  // sound_available is the game world's SoundAvailable flag.
  SoundSystem(SoundSwitches& switches, bool& sound_available, QObject* parent = nullptr);
  ~SoundSystem() override;

  // Opens the three players on the files in directory, with the sound libraries, and starts
  // the music's rendering (the renderer's loading of the sound font, about 20 ms, is waited
  // for); any failure switches all sound off for the run, silently.
  void OpenMediaPlayers(const std::string& directory);
  // Whether OpenMediaPlayers found a sound device to play on.
  bool HasDevice() const { return output_ != nullptr; }
  // Whether the device is paused because nothing sounds.
  bool OutputResting() const;
  void CloseMediaPlayers();
  void PlaySpraySound();
  void PlayCanLostSound();
  void StartMusic();
  void StopEffectSounds();
  void StopMusic();
  void SoundClick();  // the Options menu item Sound
  void MusicClick();  // the Options menu item Music

  // The reports of the two effect players: each keeps the music going.
  void MediaPlayer1Notify(MediaPlayer* sender);
  void MediaPlayer2Notify(MediaPlayer* sender);

  MediaPlayer& MediaPlayer1() { return player1_; }
  MediaPlayer& MediaPlayer2() { return player2_; }
  MediaPlayer& MediaPlayer3() { return player3_; }

 private:
  void OpenPlayer(MediaPlayer& player, const std::string& file_name);
  void PlayMusicOn();
  void RestIfSilent();

  SoundSwitches& switches_;
  bool& sound_available_;
  bool players_closed_ = false;
  // Declared before the players, so it outlives them.
  std::unique_ptr<AudioOutput> output_;
  MediaPlayer player1_;  // spray sound
  MediaPlayer player2_;  // can-lost sound
  MediaPlayer player3_;  // flight music
};

}  // namespace zumbra::sound
