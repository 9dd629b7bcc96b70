#include "sound/gm_synth.h"

#include <glib.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "sound/sound_libraries.h"

namespace zumbra::sound {
namespace {

// Loud enough to sit under the effects without the two together clipping often.
constexpr double kGain = 0.4;
// Tunes are rendered ahead, so voices cost no time while a game runs; with this many, the
// plucked notes ring out in full.
constexpr int kPolyphony = 64;

void IgnoreLibraryMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// The synthesiser's own log, and that of the sound font reader below it, which reports a
// damaged font through GLib's log without a domain of its own. A damaged font gets one line
// of ours instead.
void SilenceSynthLog() {
  for (int level = 0; level < LAST_LOG_LEVEL; ++level)
    fluid_set_log_function(level, nullptr, nullptr);
  static std::once_flag once;
  std::call_once(once, [] {
    g_log_set_handler(
        nullptr,
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                    G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG),
        &IgnoreLibraryMessage, nullptr);
  });
}

std::unique_ptr<GmSynth> RefuseFont(const std::string& path) {
  std::fprintf(stderr, "zumbra: cannot read the sound font %s; the game plays without sound\n",
               path.c_str());
  return nullptr;
}

}  // namespace

std::string GmSynth::FindSoundFont() {
  const char* chosen = std::getenv(kSoundFontVariable);
  const std::string path = chosen != nullptr && *chosen != '\0' ? chosen : kDefaultSoundFont;
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) ? path : std::string();
}

std::unique_ptr<GmSynth> GmSynth::Load(const std::string& path, int sample_rate) {
  if (path.empty() || !OpenSynthLibrary()) return nullptr;
  SilenceSynthLog();
  std::unique_ptr<GmSynth> result(new GmSynth());
  result->settings_ = new_fluid_settings();
  if (result->settings_ == nullptr) return nullptr;
  fluid_settings_setnum(result->settings_, "synth.sample-rate", sample_rate);
  fluid_settings_setnum(result->settings_, "synth.gain", kGain);
  fluid_settings_setint(result->settings_, "synth.polyphony", kPolyphony);
  // Only the instruments the music picks are read into memory, and none of it is pinned.
  fluid_settings_setint(result->settings_, "synth.dynamic-sample-loading", 1);
  fluid_settings_setint(result->settings_, "synth.lock-memory", 0);
  // The sequencer's clock is the audio it renders, so rendering runs at any speed.
  fluid_settings_setstr(result->settings_, "player.timing-source", "sample");
  result->synth_ = new_fluid_synth(result->settings_);
  if (result->synth_ == nullptr) return nullptr;
  if (fluid_synth_sfload(result->synth_, path.c_str(), 1) < 0) return RefuseFont(path);
  // Reading the font leaves megabytes of freed scratch memory; give it back to the system.
  malloc_trim(0);
  return result;
}

GmSynth::~GmSynth() {
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
}

}  // namespace zumbra::sound
