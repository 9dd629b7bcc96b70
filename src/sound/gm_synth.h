#pragma once
// The General MIDI synthesiser behind the sequencer: FluidSynth with a sound font.

#include <fluidsynth.h>

#include <memory>
#include <string>

namespace zumbra::sound {

class GmSynth {
 public:
  static constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  static constexpr const char* kSoundFontVariable = "ZUMBRA_SOUNDFONT";

  // The sound font to use: the file named by ZUMBRA_SOUNDFONT when that is set, else the
  // default one. Empty when the chosen file does not exist.
  static std::string FindSoundFont();

  // A synthesiser rendering at sample_rate with the sound font at path; nullptr when the font
  // cannot be loaded. Takes a few tens of milliseconds, so it may run on a worker thread.
  static std::unique_ptr<GmSynth> Load(const std::string& path, int sample_rate);

  ~GmSynth();
  GmSynth(const GmSynth&) = delete;
  GmSynth& operator=(const GmSynth&) = delete;

  fluid_synth_t* synth() const { return synth_; }

 private:
  GmSynth() = default;

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
};

}  // namespace zumbra::sound
