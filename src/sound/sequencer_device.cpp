#include "sound/sequencer_device.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "sound/mci_error.h"
#include "sound/midi_file_check.h"

namespace zumbra::sound {
namespace {

constexpr int kLongestTailFrames = 2 * AudioOutput::kSampleRate;

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

SequencerDevice::SequencerDevice(AudioOutput& output, const std::string& path,
                                 std::shared_ptr<GmSynth> synth, DeviceEndCallback on_end)
    : output_(output), synth_(std::move(synth)), on_end_(std::move(on_end)) {
  midi_ = ReadWholeFile(path);
  if (!IsWellFormedMidiFile(midi_)) throw EMCIDeviceError("Cannot play the MIDI file " + path);
  if (!synth_) throw EMCIDeviceError("No MIDI synthesiser for " + path);
  if (!output_.AttachMusic(&SequencerDevice::RenderInto, this)) {
    throw EMCIDeviceError("The MIDI sequencer is in use");
  }
}

SequencerDevice::~SequencerDevice() {
  output_.DetachMusic();
  Silence();
  if (sequence_ != nullptr) delete_fluid_player(sequence_);
}

bool SequencerDevice::PlayFromStart() {
  std::lock_guard lock(mutex_);
  if (!StartSequence()) return false;
  running_ = true;
  finished_ = false;
  tail_frames_left_ = kLongestTailFrames;
  frames_played_ = 0;
  return true;
}

void SequencerDevice::Pause() {
  std::lock_guard lock(mutex_);
  running_ = false;
  Silence();
}

void SequencerDevice::Resume() {
  std::lock_guard lock(mutex_);
  running_ = !finished_;
}

void SequencerDevice::Halt() {
  std::lock_guard lock(mutex_);
  running_ = false;
  finished_ = true;
  Silence();
}

bool SequencerDevice::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

int SequencerDevice::PositionMs() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(frames_played_ * 1000 / AudioOutput::kSampleRate);
}

// A fresh sequence each time: the synthesiser's player cannot be wound back once done.
bool SequencerDevice::StartSequence() {
  if (sequence_ != nullptr) delete_fluid_player(sequence_);
  fluid_synth_system_reset(synth_->synth());
  sequence_ = new_fluid_player(synth_->synth());
  if (sequence_ == nullptr) return false;
  if (fluid_player_add_mem(sequence_, midi_.data(), midi_.size()) != FLUID_OK ||
      fluid_player_play(sequence_) != FLUID_OK) {
    delete_fluid_player(sequence_);
    sequence_ = nullptr;
    return false;
  }
  return true;
}

void SequencerDevice::Silence() {
  fluid_synth_all_sounds_off(synth_->synth(), -1);
}

void SequencerDevice::RenderInto(void* self, unsigned char* stream, int len) {
  constexpr int kFrameBytes = AudioOutput::kChannels * sizeof(std::int16_t);
  static_cast<SequencerDevice*>(self)->Render(reinterpret_cast<std::int16_t*>(stream),
                                              len / kFrameBytes);
}

// Runs on the audio thread.
void SequencerDevice::Render(std::int16_t* frames, int count) {
  std::lock_guard lock(mutex_);
  if (!running_) {
    std::memset(frames, 0, static_cast<std::size_t>(count) * AudioOutput::kChannels * 2);
    return;
  }
  fluid_synth_write_s16(synth_->synth(), count, frames, 0, 2, frames, 1, 2);
  frames_played_ += count;
  if (fluid_player_get_status(sequence_) != FLUID_PLAYER_DONE) return;
  tail_frames_left_ -= count;
  if (tail_frames_left_ <= 0 || fluid_synth_get_active_voice_count(synth_->synth()) == 0) {
    running_ = false;
    finished_ = true;
    on_end_();
  }
}

}  // namespace zumbra::sound
