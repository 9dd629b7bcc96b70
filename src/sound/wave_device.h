#pragma once
// A wave file on a mixer channel of its own.

#include <atomic>
#include <string>

#include "sound/audio_output.h"
#include "sound/media_device.h"

struct Mix_Chunk;

namespace zumbra::sound {

class WaveDevice : public MediaDevice {
 public:
  // Throws EMCIDeviceError when the file cannot be read as a wave or no channel is free.
  WaveDevice(AudioOutput& output, const std::string& path, DeviceEndCallback on_end);
  ~WaveDevice() override;
  WaveDevice(const WaveDevice&) = delete;
  WaveDevice& operator=(const WaveDevice&) = delete;

  bool PlayFromStart() override;
  void Pause() override;
  void Resume() override;
  void Halt() override;
  bool Finished() const override;
  int PositionMs() const override;

 private:
  static void CountPlayedBytes(int channel, void* stream, int len, void* self);

  AudioOutput& output_;
  Mix_Chunk* chunk_ = nullptr;
  int channel_ = -1;
  std::atomic<long> played_bytes_{0};  // written by the audio thread
};

}  // namespace zumbra::sound
