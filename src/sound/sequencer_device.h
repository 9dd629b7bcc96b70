#pragma once
// A MIDI file played on the mixer's music line: rendered ahead by the tune renderer, then
// played back from memory.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "sound/audio_output.h"
#include "sound/media_device.h"
#include "sound/rendered_tune.h"

namespace zumbra::sound {

class SequencerDevice : public MediaDevice {
 public:
  // Plays tune, the rendering of the file at path started for it. Throws EMCIDeviceError
  // when the file is missing or not a well-formed MIDI file, when there is no tune or its
  // renderer fails to take it, or when the music line is taken.
  SequencerDevice(AudioOutput& output, const std::string& path,
                  std::unique_ptr<RenderedTune> tune, DeviceEndCallback on_end);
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

  AudioOutput& output_;
  DeviceEndCallback on_end_;
  std::unique_ptr<RenderedTune> tune_;

  // Shared with the audio thread.
  mutable std::mutex mutex_;
  bool running_ = false;
  bool finished_ = false;
  long frames_played_ = 0;
};

}  // namespace zumbra::sound
