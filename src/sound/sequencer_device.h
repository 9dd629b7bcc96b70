#pragma once
// A MIDI file played through the General MIDI synthesiser on the mixer's music line.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sound/audio_output.h"
#include "sound/gm_synth.h"
#include "sound/media_device.h"

namespace zumbra::sound {

class SequencerDevice : public MediaDevice {
 public:
  // Throws EMCIDeviceError when the file is missing or not a well-formed MIDI file, when
  // there is no synthesiser, or when the music line is taken.
  SequencerDevice(AudioOutput& output, const std::string& path, std::shared_ptr<GmSynth> synth,
                  DeviceEndCallback on_end);
  ~SequencerDevice() override;
  SequencerDevice(const SequencerDevice&) = delete;
  SequencerDevice& operator=(const SequencerDevice&) = delete;

  bool PlayFromStart() override;
  void Pause() override;
  void Resume() override;
  void Halt() override;
  bool Finished() const override;
  int PositionMs() const override;

 private:
  static void RenderInto(void* self, unsigned char* stream, int len);
  void Render(std::int16_t* frames, int count);
  bool StartSequence();
  void Silence();

  AudioOutput& output_;
  std::shared_ptr<GmSynth> synth_;
  DeviceEndCallback on_end_;
  std::vector<std::uint8_t> midi_;

  // Shared with the audio thread.
  mutable std::mutex mutex_;
  fluid_player_t* sequence_ = nullptr;
  bool running_ = false;
  bool finished_ = false;
  int tail_frames_left_ = 0;  // after the last event, the notes still ring out
  long frames_played_ = 0;
};

}  // namespace zumbra::sound
