/*
 * Turns the player's commands into calls on one device and posts reports of how they ended. Most
 * commands first take the one-shot notify setting, then let CatchUpWithDevice settle a play whose
 * medium has already run out, and only then act on playing_ and from_start_. The device's end
 * callback merely queues DeviceEnded, so this state changes on the player's own thread. Reports
 * are queued too, so a handler runs after the command has finished its changes.
 */
#include "sound/media_player.h"

#include <QMetaObject>

#include <algorithm>
#include <cctype>

#include "sound/audio_output.h"
#include "sound/rendered_tune.h"
#include "sound/sequencer_device.h"
#include "sound/wave_device.h"

namespace zumbra::sound {
namespace {

std::string LowerCaseExtension(const std::string& file_name) {
  // Searching for the slash as well keeps a dot in a folder name from counting: "music.d/tune"
  // stops at the slash and has no extension, while "a/Tune.MID" gives ".mid".
  const auto dot = file_name.find_last_of("./");
  if (dot == std::string::npos || file_name[dot] != '.') return {};
  std::string extension = file_name.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

DeviceType ResolveDeviceType(DeviceType chosen, const std::string& file_name) {
  if (chosen != DeviceType::kAutoSelect) return chosen;
  const std::string extension = LowerCaseExtension(file_name);
  if (extension == ".wav") return DeviceType::kWaveAudio;
  if (extension == ".mid" || extension == ".midi") return DeviceType::kSequencer;
  return DeviceType::kAutoSelect;
}

}  // namespace

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent) {}

// No reports from a player that is going away.
MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::SetTune(std::unique_ptr<RenderedTune> tune) {
  tune_ = std::move(tune);
}

std::unique_ptr<MediaDevice> MediaPlayer::MakeDevice() {
  if (output_ == nullptr) throw EMCIDeviceError("No audio device");
  // The audio thread only posts; the player looks at the device when the event arrives.
  DeviceEndCallback on_end = [this] {
    QMetaObject::invokeMethod(this, &MediaPlayer::DeviceEnded, Qt::QueuedConnection);
  };
  switch (ResolveDeviceType(device_type_, file_name_)) {
    case DeviceType::kWaveAudio:
      return std::make_unique<WaveDevice>(*output_, file_name_, std::move(on_end));
    case DeviceType::kSequencer:
      // The tune is handed over, so a later Open passes a null one unless SetTune is called again.
      return std::make_unique<SequencerDevice>(*output_, file_name_, std::move(tune_),
                                               std::move(on_end));
    case DeviceType::kAutoSelect:
      break;
  }
  throw EMCIDeviceError("No device plays the file " + file_name_);
}

void MediaPlayer::Open() {
  if (IsOpen()) {
    // Closing first is a command of its own, with its default of no report.
    const std::optional<bool> notify_for_open = notify_;
    notify_.reset();
    // This can still post kAborted for a running play that had asked for a report.
    Close();
    notify_ = notify_for_open;
  }
  // Taken before anything can throw, so a failed Open does not leave the setting to the next
  // command.
  const bool reporting = TakeNotify(false);
  try {
    device_ = MakeDevice();
  } catch (...) {
    if (reporting) PostReport(NotifyValue::kFailure);
    throw;
  }
  playing_ = false;
  from_start_ = true;
  if (reporting) PostReport(NotifyValue::kSuccessful);
}

void MediaPlayer::Close() {
  const bool reporting = TakeNotify(false);
  if (!IsOpen()) {
    if (reporting) PostReport(NotifyValue::kFailure);
    return;
  }
  // Must come before CutOffPlay: a play that has run out then reports kSuccessful, not kAborted.
  CatchUpWithDevice();
  if (playing_) CutOffPlay();
  device_.reset();
  playing_ = false;
  if (reporting) PostReport(NotifyValue::kSuccessful);
}

void MediaPlayer::Play() {
  RequireOpen();
  const bool reporting = TakeNotify(true);
  CatchUpWithDevice();
  // Only a play that itself reports supersedes the earlier one; a play without a report leaves the
  // earlier report pending.
  if (reporting && play_reporting_) {
    play_reporting_ = false;
    PostReport(NotifyValue::kSuperseded);
  }
  if (!playing_) {
    // from_start_ is false only after a Stop in mid-play, and then the medium goes on from where
    // it was held.
    const bool started = from_start_ ? device_->PlayFromStart() : (device_->Resume(), true);
    if (!started) {
      if (reporting) PostReport(NotifyValue::kFailure);
      return;
    }
    playing_ = true;
    from_start_ = false;
  }
  if (reporting) play_reporting_ = true;
}

void MediaPlayer::Stop() {
  RequireOpen();
  const bool reporting = TakeNotify(false);
  CatchUpWithDevice();
  if (playing_) {
    device_->Pause();
    playing_ = false;
    CutOffPlay();
  }
  if (reporting) PostReport(NotifyValue::kSuccessful);
}

// Leaves a pending Notify setting for the next command.
void MediaPlayer::Rewind() {
  RequireOpen();
  CatchUpWithDevice();
  if (playing_) CutOffPlay();
  device_->Halt();
  playing_ = false;
  from_start_ = true;
}

PlayerMode MediaPlayer::Mode() const {
  if (!IsOpen()) return PlayerMode::kNotReady;
  // Asks the device directly, so a finished medium counts as stopped even before its end event is
  // handled.
  return playing_ && !device_->Finished() ? PlayerMode::kPlaying : PlayerMode::kStopped;
}

int MediaPlayer::PositionMs() const {
  return IsOpen() ? device_->PositionMs() : 0;
}

bool MediaPlayer::TakeNotify(bool by_default) {
  const bool reporting = notify_.value_or(by_default);
  notify_.reset();
  return reporting;
}

void MediaPlayer::RequireOpen() const {
  if (!IsOpen()) throw EMCIDeviceError("No MCI device open");
}

// A play whose medium has run out is complete, whether or not its end event has arrived.
void MediaPlayer::CatchUpWithDevice() {
  // Makes repeated end events harmless: the first clears playing_, and one left from an earlier
  // play finds the new play unfinished.
  if (!playing_ || !device_->Finished()) return;
  playing_ = false;
  from_start_ = true;
  if (play_reporting_) {
    play_reporting_ = false;
    PostReport(NotifyValue::kSuccessful);
  }
}

void MediaPlayer::CutOffPlay() {
  if (!play_reporting_) return;
  play_reporting_ = false;
  PostReport(NotifyValue::kAborted);
}

void MediaPlayer::PostReport(NotifyValue value) {
  QMetaObject::invokeMethod(
      this,
      [this, value] {
        // Set on delivery, not on posting, so that when two reports are queued each handler sees
        // its own value.
        notify_value_ = value;
        emit OnNotify(this);
      },
      Qt::QueuedConnection);
}

void MediaPlayer::DeviceEnded() {
  if (IsOpen()) CatchUpWithDevice();
}

}  // namespace zumbra::sound
