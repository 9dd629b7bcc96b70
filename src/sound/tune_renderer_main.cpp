// zumbra-tune-renderer MIDI_FILE: renders the game's music for it in a process of its own, so
// that the synthesiser, its forty-odd libraries and what the sound font's loading leaves in
// memory go back to the system when it ends (tune_synthesis.h, rendered_tune.h). The sound font
// is the game's (GmSynth::FindSoundFont); a damaged one gets the game's one line on stderr.

#include <exception>
#include <vector>

#include "sound/gm_synth.h"
#include "sound/media_file.h"
#include "sound/midi_file_check.h"
#include "sound/tune_synthesis.h"

int main(int argc, char** argv) {
  using namespace zumbra::sound;
  if (argc != 2) return tune::kUsage;
  try {
    const std::vector<std::uint8_t> midi = ReadMediaFile(argv[1]);
    if (!IsWellFormedMidiFile(midi)) return tune::kRefused;
    const auto synth = GmSynth::Load(GmSynth::FindSoundFont(), AudioOutput::kSampleRate);
    if (!synth) return tune::kNoFont;
    return tune::Synthesise(*synth, midi);
  } catch (const std::exception&) {
    return tune::kRefused;
  }
}
