#pragma once
// "flight.mid": the music for the bees' flight, played under every game.

#include <cstdint>
#include <vector>

namespace zumbra::soundgen {

// The bytes of the finished MIDI file.
std::vector<std::uint8_t> BeeFlightMidi();

}  // namespace zumbra::soundgen
