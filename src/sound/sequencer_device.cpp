/*
 * Plays a tune rendered ahead of time as the mixer's music. The constructor checks the file and
 * waits for the renderer before it hooks RenderInto to the output; from then on the mixer pulls
 * samples through Render. The control methods do not touch the samples: they change the flags and
 * the frame count under mutex_, and Render acts on them at its next call.
 */
#include "sound/sequencer_device.h"

#include <algorithm>

#include "sound/mci_error.h"
#include "sound/media_file.h"
#include "sound/midi_file_check.h"

namespace zumbra::sound {

SequencerDevice::SequencerDevice(AudioOutput& output, const std::string& path,
                                 std::unique_ptr<RenderedTune> tune, DeviceEndCallback on_end)
    : output_(output), on_end_(std::move(on_end)), tune_(std::move(tune)) {
  if (!IsWellFormedMidiFile(ReadMediaFile(path))) {
    throw EMCIDeviceError("Cannot play the MIDI file " + path);
  }
  if (!tune_) throw EMCIDeviceError("No MIDI synthesiser for " + path);
  tune_->AwaitStart("Cannot play the MIDI file " + path);
  // Attached last: a constructor that throws runs no destructor, so nothing added after this may
  // throw without detaching first.
  if (!output_.AttachMusic(&SequencerDevice::RenderInto, this)) {
    throw EMCIDeviceError("The MIDI sequencer is in use");
  }
}

SequencerDevice::~SequencerDevice() {
  output_.DetachMusic();
}

bool SequencerDevice::PlayFromStart() {
  // Called before mutex_ is taken: SDL holds its device lock while Render waits for mutex_, so
  // taking the two in the other order could deadlock.
  output_.Wake();
  std::lock_guard lock(mutex_);
  running_ = true;
  finished_ = false;
  frames_played_ = 0;
  return true;
}

void SequencerDevice::Pause() {
  std::lock_guard lock(mutex_);
  running_ = false;
}

void SequencerDevice::Resume() {
  output_.Wake();
  std::lock_guard lock(mutex_);
  running_ = !finished_;
}

void SequencerDevice::Halt() {
  std::lock_guard lock(mutex_);
  running_ = false;
  finished_ = true;
}

bool SequencerDevice::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

int SequencerDevice::PositionMs() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(frames_played_ * 1000 / AudioOutput::kSampleRate);
}

void SequencerDevice::RenderInto(void* self, unsigned char* stream, int len) {
  constexpr int kFrameBytes = AudioOutput::kChannels * sizeof(std::int16_t);
  // In mono 16-bit, 2048 bytes make 1024 frames.
  static_cast<SequencerDevice*>(self)->Render(reinterpret_cast<std::int16_t*>(stream),
                                              len / kFrameBytes);
}

// Runs on the audio thread. Should the playing ever catch up with the render, it waits there
// in silence rather than skip part of the tune.
void SequencerDevice::Render(std::int16_t* frames, int count) {
  static_assert(AudioOutput::kChannels == 1, "the tune is rendered in mono");
  std::lock_guard lock(mutex_);
  const int copied = running_ ? tune_->Read(frames_played_, frames, count) : 0;
  std::fill(frames + copied, frames + count, std::int16_t{0});
  frames_played_ += copied;
  if (running_ && tune_->Complete() && frames_played_ >= tune_->Length()) {
    running_ = false;
    finished_ = true;
    // Runs on the audio thread with mutex_ held, so the callback must not call this device's
    // locking methods.
    on_end_();
  }
}

}  // namespace zumbra::sound
