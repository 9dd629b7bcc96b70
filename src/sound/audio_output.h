#pragma once
// The one audio output of the process: SDL's audio subsystem and the mixer opened on it.

#include <cstdint>
#include <memory>

#include "sound/media_device.h"

namespace zumbra::sound {

class AudioOutput {
 public:
  // The mixer always works in this format, that of the effects and the rendered tune; SDL
  // converts for the device.
  static constexpr int kSampleRate = 22050;
  static constexpr int kChannels = 1;  // signed 16-bit mono

  // Fills len bytes of the output with music; runs on the audio thread.
  using MusicRenderer = void (*)(void* context, unsigned char* stream, int len);

  // Opens the output, or returns nullptr when there is no usable audio device (or another
  // output is open already).
  static std::unique_ptr<AudioOutput> Open();
  // For the program's last moments: from now on closing an output only silences it and leaves
  // the device to the system, which takes it back with the process.
  static void LeaveDeviceToProcessEnd();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // A mixer channel of its own for one wave device; on_finished runs whenever the channel
  // stops (on the audio thread, or inside a halt on the caller's). Returns -1 when none is free.
  int ReserveChannel(DeviceEndCallback on_finished);
  void ReleaseChannel(int channel);

  // The music line: at most one renderer at a time. AttachMusic returns false when taken.
  bool AttachMusic(MusicRenderer renderer, void* context);
  void DetachMusic();

  // While nothing sounds the output rests: this thread holds the device's lock, which SDL's
  // audio thread takes before every buffer, so that thread sleeps on it instead of waking 22
  // times a second to write silence. Every play wakes it first; mixer calls from this thread
  // still work meanwhile. Rest is for the caller who knows that nothing plays; both come from
  // the thread that opened the output.
  void Rest();
  void Wake();
  bool Resting() const { return resting_; }

 private:
  explicit AudioOutput(std::uint32_t device) : device_(device) {}
  static void OnChannelFinished(int channel);

  std::uint32_t device_;  // SDL's audio device under the mixer
  bool music_attached_ = false;
  bool resting_ = false;  // the device's lock held by Rest
};

}  // namespace zumbra::sound
