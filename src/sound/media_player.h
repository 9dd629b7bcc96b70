#pragma once
// An invisible media player: one file on one device, the commands Open, Close, Play, Stop and
// Rewind, and a completion report (OnNotify) for the commands that ask for one.
//
// Reports always arrive later through the Qt event loop of the player's thread, never inside
// the command and never on the audio thread.

#include <QObject>

#include <memory>
#include <optional>
#include <string>

#include "sound/mci_error.h"
#include "sound/media_device.h"

namespace zumbra::sound {

class AudioOutput;
class RenderedTune;

enum class DeviceType {
  kAutoSelect,  // chosen by the file's extension: ".wav" wave audio, ".mid" or ".midi" sequencer
  kWaveAudio,
  kSequencer,
};

// How the command that asked for a report ended.
enum class NotifyValue { kSuccessful, kSuperseded, kAborted, kFailure };

enum class PlayerMode { kNotReady, kStopped, kPlaying };

class MediaPlayer : public QObject {
  Q_OBJECT

 public:
  explicit MediaPlayer(QObject* parent = nullptr);
  ~MediaPlayer() override;

  void SetFileName(const std::string& file_name) { file_name_ = file_name; }
  const std::string& FileName() const { return file_name_; }
  void SetDeviceType(DeviceType type) { device_type_ = type; }
  // Where the devices come from; without an output every Open fails.
  void SetOutput(AudioOutput* output) { output_ = output; }
  // The rendering of the music file, started for the next Open of a sequencer, which takes it.
  void SetTune(std::unique_ptr<RenderedTune> tune);

  // Decides for the next single Open, Close, Play or Stop whether it asks for a report.
  void SetNotify(bool notify) { notify_ = notify; }
  // How the command behind the latest report ended.
  NotifyValue LastNotifyValue() const { return notify_value_; }

  // Throws EMCIDeviceError when the file cannot be opened; closes first when open.
  void Open();
  void Close();
  // Play, Stop and Rewind throw EMCIDeviceError "No MCI device open" on a closed player.
  void Play();
  void Stop();
  void Rewind();

  bool IsOpen() const { return device_ != nullptr; }
  PlayerMode Mode() const;
  // Milliseconds played since the medium last started from its beginning; 0 when closed.
  int PositionMs() const;

 signals:
  void OnNotify(zumbra::sound::MediaPlayer* sender);

 private:
  std::unique_ptr<MediaDevice> MakeDevice();
  bool TakeNotify(bool by_default);
  void RequireOpen() const;
  void CatchUpWithDevice();
  void CutOffPlay();
  void PostReport(NotifyValue value);
  void DeviceEnded();

  std::string file_name_;
  DeviceType device_type_ = DeviceType::kAutoSelect;
  AudioOutput* output_ = nullptr;
  std::unique_ptr<RenderedTune> tune_;
  std::unique_ptr<MediaDevice> device_;

  std::optional<bool> notify_;
  NotifyValue notify_value_ = NotifyValue::kSuccessful;
  bool playing_ = false;
  bool from_start_ = true;       // the next play starts at the beginning (open, rewind, end)
  bool play_reporting_ = false;  // the current play asked for a report not yet sent
};

}  // namespace zumbra::sound
