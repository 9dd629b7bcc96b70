#include "sound/audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <mutex>
#include <vector>

#include "sound/sound_libraries.h"

namespace zumbra::sound {
namespace {

constexpr int kMixerChannels = 8;
// About 46 ms: a shot is still heard at once, and the audio thread wakes only 22 times a second.
constexpr int kBufferFrames = 1024;

// SDL_mixer reports a finished channel by number only, so the listeners live here. The
// mutex is taken on the audio thread inside the mixer's lock; nothing holding it may call
// into the mixer.
std::mutex listeners_mutex;
std::vector<DeviceEndCallback> channel_listeners;
bool output_open = false;
bool leave_device_to_process_end = false;

// ALSA's own report, which it prints on stderr when there is no sound card: the game tells
// it in its Options menu instead.
extern "C" void IgnoreAlsaReport(const char*, int, const char*, int, const char*, ...) {}

// Through the loader, so that the game needs ALSA only where SDL brings it.
void QuietAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (void* set = ::dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")) {
    reinterpret_cast<SetHandler>(set)(&IgnoreAlsaReport);
  }
}

// SDL_mixer 2.6 does not say which SDL device it opened. It is the one output of the process
// and the mixer leaves it playing, so it is the one device SDL reports playing; 0 when none.
std::uint32_t MixerDevice() {
  constexpr SDL_AudioDeviceID kFirstOpenedDevice = 2;  // 1 is SDL_OpenAudio's own
  constexpr SDL_AudioDeviceID kDevicesLookedAt = 16;
  for (SDL_AudioDeviceID id = kFirstOpenedDevice; id < kFirstOpenedDevice + kDevicesLookedAt;
       ++id) {
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
  }
  return 0;
}

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open() {
  if (output_open || !OpenMixerLibraries()) return nullptr;
  QuietAlsa();
  // SDL's audio brings its event subsystem, which would otherwise take over SIGINT and
  // SIGTERM and leave the game running when it is told to end.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  if (Mix_OpenAudioDevice(kSampleRate, AUDIO_S16SYS, kChannels, kBufferFrames, nullptr, 0) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kMixerChannels);
  {
    std::lock_guard lock(listeners_mutex);
    channel_listeners.assign(kMixerChannels, nullptr);
  }
  Mix_ChannelFinished(&AudioOutput::OnChannelFinished);
  output_open = true;
  return std::unique_ptr<AudioOutput>(new AudioOutput(MixerDevice()));
}

AudioOutput::~AudioOutput() {
  // The device's close waits for SDL's audio thread, which must not be left on the lock.
  Wake();
  DetachMusic();
  Mix_HaltChannel(-1);
  Mix_ChannelFinished(nullptr);
  {
    std::lock_guard lock(listeners_mutex);
    channel_listeners.clear();
  }
  // Closing the device waits for SDL's audio thread, which first sleeps two buffers' time
  // (about 100 ms) to let the device drain. With every channel halted and no music hooked
  // the mixer only writes silence, so at the end of the program nothing is left to hear.
  if (leave_device_to_process_end) return;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  output_open = false;
}

void AudioOutput::LeaveDeviceToProcessEnd() {
  leave_device_to_process_end = true;
}

int AudioOutput::ReserveChannel(DeviceEndCallback on_finished) {
  std::lock_guard lock(listeners_mutex);
  for (int channel = 0; channel < static_cast<int>(channel_listeners.size()); ++channel) {
    if (!channel_listeners[channel]) {
      channel_listeners[channel] = std::move(on_finished);
      return channel;
    }
  }
  return -1;
}

void AudioOutput::ReleaseChannel(int channel) {
  std::lock_guard lock(listeners_mutex);
  if (channel >= 0 && channel < static_cast<int>(channel_listeners.size())) {
    channel_listeners[channel] = nullptr;
  }
}

bool AudioOutput::AttachMusic(MusicRenderer renderer, void* context) {
  if (music_attached_) return false;
  Mix_HookMusic(renderer, context);
  music_attached_ = true;
  return true;
}

void AudioOutput::DetachMusic() {
  // Returns only once the audio thread has left the renderer.
  Mix_HookMusic(nullptr, nullptr);
  music_attached_ = false;
}

// SDL 2.26 goes on feeding a paused device, but its audio thread takes the device's lock
// (a recursive mutex) before each buffer even then, so the one held here stops it.
void AudioOutput::Rest() {
  if (device_ == 0 || resting_) return;
  SDL_LockAudioDevice(device_);
  resting_ = true;
}

void AudioOutput::Wake() {
  if (!resting_) return;
  resting_ = false;
  SDL_UnlockAudioDevice(device_);
}

void AudioOutput::OnChannelFinished(int channel) {
  std::lock_guard lock(listeners_mutex);
  if (channel >= 0 && channel < static_cast<int>(channel_listeners.size()) &&
      channel_listeners[channel]) {
    channel_listeners[channel]();
  }
}

}  // namespace zumbra::sound
