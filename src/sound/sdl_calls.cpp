// The SDL2 and SDL2_mixer functions the sound calls, each passing the call on to the library
// opened by OpenMixerLibraries (see sound_libraries.h). Their declarations in the libraries'
// headers keep every signature here exact.

#include <SDL.h>
#include <SDL_mixer.h>

#include "sound/sound_libraries.h"

extern "C" {

// Each function here works the same way: on its first call the macro looks up the library's
// function and keeps it in the static real. The lookup asks the library's own handle, so it finds
// SDL's definition and not this one of the same name, which would call itself for ever.
SDL_bool SDL_SetHint(const char* name, const char* value) {
  ZUMBRA_LIBRARY_FUNCTION(kSdl, SDL_SetHint);
  return real(name, value);
}

int SDL_InitSubSystem(Uint32 flags) {
  ZUMBRA_LIBRARY_FUNCTION(kSdl, SDL_InitSubSystem);
  return real(flags);
}

void SDL_QuitSubSystem(Uint32 flags) {
  ZUMBRA_LIBRARY_FUNCTION(kSdl, SDL_QuitSubSystem);
  real(flags);
}

// SDL reads mem in place, so it must stay valid until the stream is closed. WaveDevice meets this
// by loading and closing the stream while its byte vector is still alive.
SDL_RWops* SDL_RWFromConstMem(const void* mem, int size) {
  ZUMBRA_LIBRARY_FUNCTION(kSdl, SDL_RWFromConstMem);
  return real(mem, size);
}

SDL_AudioStatus SDL_GetAudioDeviceStatus(SDL_AudioDeviceID device) {
  ZUMBRA_LIBRARY_FUNCTION(kSdl, SDL_GetAudioDeviceStatus);
  return real(device);
}

// The audio callback cannot run between this and the matching SDL_UnlockAudioDevice; keep the time
// short, or the sound breaks up.
void SDL_LockAudioDevice(SDL_AudioDeviceID device) {
  ZUMBRA_LIBRARY_FUNCTION(kSdl, SDL_LockAudioDevice);
  real(device);
}

void SDL_UnlockAudioDevice(SDL_AudioDeviceID device) {
  ZUMBRA_LIBRARY_FUNCTION(kSdl, SDL_UnlockAudioDevice);
  real(device);
}

int Mix_OpenAudioDevice(int frequency, Uint16 format, int channels, int chunksize,
                        const char* device, int allowed_changes) {
  ZUMBRA_LIBRARY_FUNCTION(kMixer, Mix_OpenAudioDevice);
  return real(frequency, format, channels, chunksize, device, allowed_changes);
}

void Mix_CloseAudio(void) {
  ZUMBRA_LIBRARY_FUNCTION(kMixer, Mix_CloseAudio);
  real();
}

int Mix_AllocateChannels(int numchans) {
  ZUMBRA_LIBRARY_FUNCTION(kMixer, Mix_AllocateChannels);
  return real(numchans);
}

void Mix_ChannelFinished(void (*channel_finished)(int channel)) {
  ZUMBRA_LIBRARY_FUNCTION(kMixer, Mix_ChannelFinished);
  real(channel_finished);
}

void Mix_HookMusic(void (*mix_func)(void* udata, Uint8* stream, int len), void* arg) {
  ZUMBRA_LIBRARY_FUNCTION(kMixer, Mix_HookMusic);
  real(mix_func, arg);
}

// A non-zero freesrc closes src even when loading fails, so the caller must not close it again.
Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* src, int freesrc) {
  ZUMBRA_LIBRARY_FUNCTION(kMixer, Mix_LoadWAV_RW);
  return real(src, freesrc);
}

void Mix_FreeChunk(Mix_Chunk* chunk) {
  ZUMBRA_LIBRARY_FUNCTION(kMixer, Mix_FreeChunk);
  real(chunk);
}

int Mix_RegisterEffect(int chan, Mix_EffectFunc_t f, Mix_EffectDone_t d, void* arg) {
  ZUMBRA_LIBRARY_FUNCTION(kMixer, Mix_RegisterEffect);
  return real(chan, f, d, arg);
}

int Mix_PlayChannel(int channel, Mix_Chunk* chunk, int loops) {
  ZUMBRA_LIBRARY_FUNCTION(kMixer, Mix_PlayChannel);
  return real(channel, chunk, loops);
}

// Halting also runs the callback set with Mix_ChannelFinished, just as a natural end does.
int Mix_HaltChannel(int channel) {
  ZUMBRA_LIBRARY_FUNCTION(kMixer, Mix_HaltChannel);
  return real(channel);
}

void Mix_Pause(int channel) {
  ZUMBRA_LIBRARY_FUNCTION(kMixer, Mix_Pause);
  real(channel);
}

void Mix_Resume(int channel) {
  ZUMBRA_LIBRARY_FUNCTION(kMixer, Mix_Resume);
  real(channel);
}

// A paused channel still counts as playing, so WaveDevice::Finished stays false through a pause.
int Mix_Playing(int channel) {
  ZUMBRA_LIBRARY_FUNCTION(kMixer, Mix_Playing);
  return real(channel);
}

}  // extern "C"
