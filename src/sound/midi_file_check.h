#pragma once
// The sequencer's test of a MIDI file before it accepts it.

#include <cstdint>
#include <vector>

namespace zumbra::sound {

// True when bytes are a Standard MIDI File whose header and every track's events are whole
// and well formed (the synthesiser itself would play a damaged file as silence).
bool IsWellFormedMidiFile(const std::vector<std::uint8_t>& bytes);

}  // namespace zumbra::sound
