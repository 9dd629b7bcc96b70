#include "sound/sound_system.h"

#include <exception>

#include "sound/audio_output.h"
#include "sound/rendered_tune.h"

namespace zumbra::sound {

SoundSystem::SoundSystem(SoundSwitches& switches, bool& sound_available, QObject* parent)
    : QObject(parent), switches_(switches), sound_available_(sound_available) {
  player1_.SetDeviceType(DeviceType::kWaveAudio);
  player2_.SetDeviceType(DeviceType::kWaveAudio);
  player3_.SetDeviceType(DeviceType::kAutoSelect);
  connect(&player1_, &MediaPlayer::OnNotify, this, &SoundSystem::MediaPlayer1Notify);
  connect(&player2_, &MediaPlayer::OnNotify, this, &SoundSystem::MediaPlayer2Notify);
}

SoundSystem::~SoundSystem() = default;

void SoundSystem::OpenMediaPlayers(const std::string& directory) {
  // The tune renderer starts first and loads the sound font while the output opens. Not
  // before: the window's start, which comes first, does not wait for it.
  const std::string music = directory + "/flight.mid";
  if (const auto rendering = TuneRendering::Find()) {
    player3_.SetTune(std::make_unique<RenderedTune>(*rendering, music));
  }
  sound_available_ = true;
  if (!output_) output_ = AudioOutput::Open();
  for (MediaPlayer* player : {&player1_, &player2_, &player3_}) player->SetOutput(output_.get());
  OpenPlayer(player1_, directory + "/zusnd1.wav");
  OpenPlayer(player2_, directory + "/zusnd2.wav");
  OpenPlayer(player3_, music);
  // A rendering no sequencer took (the music failed before it) is ended here.
  player3_.SetTune(nullptr);
  if (!sound_available_) {
    switches_.SetSoundChecked(false);
    switches_.SetMusicChecked(false);
  }
  RestIfSilent();
}

void SoundSystem::OpenPlayer(MediaPlayer& player, const std::string& file_name) {
  player.SetFileName(file_name);
  try {
    player.Open();
  } catch (const std::exception&) {
    // Whatever keeps a file from opening only silences the game, as a missing file does.
    sound_available_ = false;
  }
}

bool SoundSystem::OutputResting() const {
  return output_ && output_->Resting();
}

void SoundSystem::CloseMediaPlayers() {
  player1_.SetNotify(false);
  player2_.SetNotify(false);
  if (sound_available_) {
    player1_.Close();
    player2_.Close();
    player3_.Close();
  }
  players_closed_ = true;
}

void SoundSystem::PlaySpraySound() {
  if (!switches_.SoundChecked()) return;
  player2_.Stop();
  player1_.Rewind();
  player1_.Play();
  player1_.SetNotify(true);
}

void SoundSystem::PlayCanLostSound() {
  if (!switches_.SoundChecked()) return;
  player1_.Stop();
  player2_.Rewind();
  player2_.Play();
  player2_.SetNotify(true);
}

void SoundSystem::StartMusic() {
  if (!switches_.MusicChecked()) return;
  player3_.Rewind();
  player3_.Play();
}

void SoundSystem::StopEffectSounds() {
  if (!switches_.SoundChecked()) return;
  player1_.Stop();
  player2_.Stop();
  RestIfSilent();
}

void SoundSystem::StopMusic() {
  if (switches_.MusicChecked()) player3_.Stop();
  RestIfSilent();
}

void SoundSystem::SoundClick() {
  switches_.SetSoundChecked(!switches_.SoundChecked());
  if (!sound_available_) switches_.SetSoundChecked(false);
}

void SoundSystem::MusicClick() {
  switches_.SetMusicChecked(!switches_.MusicChecked());
  if (!sound_available_) switches_.SetMusicChecked(false);
  if (!switches_.MusicChecked() && sound_available_) player3_.Stop();
  RestIfSilent();
}

void SoundSystem::MediaPlayer1Notify(MediaPlayer*) {
  PlayMusicOn();
}

void SoundSystem::MediaPlayer2Notify(MediaPlayer*) {
  PlayMusicOn();
}

// Reports of plays cut off by the closing arrive after it, when the music is gone.
void SoundSystem::PlayMusicOn() {
  if (switches_.MusicChecked() && !players_closed_) player3_.Play();
  RestIfSilent();
}

// Between games, and between shots with the music off, SDL's audio thread then has nothing to
// mix; the devices wake it for the next sound.
void SoundSystem::RestIfSilent() {
  if (!output_ || players_closed_) return;
  for (const MediaPlayer* player : {&player1_, &player2_, &player3_}) {
    if (player->Mode() == PlayerMode::kPlaying) return;
  }
  output_->Rest();
}

}  // namespace zumbra::sound
