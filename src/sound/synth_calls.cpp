// The FluidSynth functions the music calls, each passing the call on to the library opened by
// OpenSynthLibrary (see sound_libraries.h). Their declarations in the library's headers keep
// every signature here exact.

#include <fluidsynth.h>

#include "sound/sound_libraries.h"

extern "C" {

fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t fun, void* data) {
  // Find opens FluidSynth itself if OpenSynthLibrary has not yet done so. When the library is
  // absent it throws, and does so again at the next call, since the failed open is remembered.
  ZUMBRA_LIBRARY_FUNCTION(kSynth, fluid_set_log_function);
  return real(level, fun, data);
}

fluid_settings_t* new_fluid_settings(void) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, new_fluid_settings);
  return real();
}

void delete_fluid_settings(fluid_settings_t* settings) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, delete_fluid_settings);
  real(settings);
}

int fluid_settings_setstr(fluid_settings_t* settings, const char* name, const char* str) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, fluid_settings_setstr);
  return real(settings, name, str);
}

int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double val) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, fluid_settings_setnum);
  return real(settings, name, val);
}

int fluid_settings_setint(fluid_settings_t* settings, const char* name, int val) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, fluid_settings_setint);
  return real(settings, name, val);
}

// The synthesiser goes on using settings, so they must be deleted after it, not before.
fluid_synth_t* new_fluid_synth(fluid_settings_t* settings) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, new_fluid_synth);
  return real(settings);
}

void delete_fluid_synth(fluid_synth_t* synth) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, delete_fluid_synth);
  real(synth);
}

// Success returns the font's id, not FLUID_OK; failure is FLUID_FAILED.
int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, fluid_synth_sfload);
  return real(synth, filename, reset_presets);
}

int fluid_synth_get_active_voice_count(fluid_synth_t* synth) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, fluid_synth_get_active_voice_count);
  return real(synth);
}

// The offsets and increments count samples, not bytes. Separate left and right buffers take 0 and
// 1 each, as Performance::Fill passes; one interleaved stereo buffer would take offsets 0 and 1
// with increments of 2.
int fluid_synth_write_float(fluid_synth_t* synth, int len, void* lout, int loff, int lincr,
                            void* rout, int roff, int rincr) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, fluid_synth_write_float);
  return real(synth, len, lout, loff, lincr, rout, roff, rincr);
}

// The player drives synth, so it must be deleted first; Synthesise does so before it returns.
fluid_player_t* new_fluid_player(fluid_synth_t* synth) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, new_fluid_player);
  return real(synth);
}

void delete_fluid_player(fluid_player_t* player) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, delete_fluid_player);
  real(player);
}

int fluid_player_add_mem(fluid_player_t* player, const void* buffer, size_t len) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, fluid_player_add_mem);
  return real(player, buffer, len);
}

int fluid_player_play(fluid_player_t* player) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, fluid_player_play);
  return real(player);
}

// FLUID_PLAYER_DONE means the events have run out, though voices may still be sounding; hence the
// tail in Performance::Fill.
int fluid_player_get_status(fluid_player_t* player) {
  ZUMBRA_LIBRARY_FUNCTION(kSynth, fluid_player_get_status);
  return real(player);
}

}  // extern "C"
