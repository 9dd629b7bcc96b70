#include "sound/wave_device.h"

#include <SDL_mixer.h>

#include "sound/mci_error.h"
#include "sound/media_file.h"

namespace zumbra::sound {

WaveDevice::WaveDevice(AudioOutput& output, const std::string& path, DeviceEndCallback on_end)
    : output_(output) {
  // Read here rather than by the mixer, which would wait on a FIFO for ever.
  const std::vector<std::uint8_t> bytes = ReadMediaFile(path);
  chunk_ = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (chunk_ == nullptr || chunk_->alen == 0) {
    if (chunk_ != nullptr) Mix_FreeChunk(chunk_);
    throw EMCIDeviceError("Cannot play the wave file " + path);
  }
  channel_ = output_.ReserveChannel(std::move(on_end));
  if (channel_ < 0) {
    Mix_FreeChunk(chunk_);
    throw EMCIDeviceError("No wave channel is free for " + path);
  }
}

WaveDevice::~WaveDevice() {
  Mix_HaltChannel(channel_);
  output_.ReleaseChannel(channel_);
  Mix_FreeChunk(chunk_);
}

bool WaveDevice::PlayFromStart() {
  played_bytes_ = 0;
  output_.Wake();
  // The mixer drops a channel's effects when it stops, so the counter goes on for each play.
  Mix_RegisterEffect(channel_, &WaveDevice::CountPlayedBytes, nullptr, this);
  return Mix_PlayChannel(channel_, chunk_, 0) == channel_;
}

void WaveDevice::Pause() {
  Mix_Pause(channel_);
}

void WaveDevice::Resume() {
  output_.Wake();
  Mix_Resume(channel_);
}

void WaveDevice::Halt() {
  Mix_HaltChannel(channel_);
}

bool WaveDevice::Finished() const {
  return Mix_Playing(channel_) == 0;
}

int WaveDevice::PositionMs() const {
  constexpr long kBytesPerSecond = AudioOutput::kSampleRate * AudioOutput::kChannels * 2;
  return static_cast<int>(played_bytes_ * 1000 / kBytesPerSecond);
}

void WaveDevice::CountPlayedBytes(int, void*, int len, void* self) {
  static_cast<WaveDevice*>(self)->played_bytes_ += len;
}

}  // namespace zumbra::sound
