#pragma once
// A made-up player who lasts: input that keeps a game of the board's field running for as
// many ticks as asked, for the benchmarks that judge games of a set length. Short stretches
// of play are tried from the same moment, world and generator put back between tries, until
// one loses no can; the first of the best is kept.

#include <cstdint>
#include <string>
#include <vector>

#include "input_script.h"

namespace zumbra::bench {

// The input for the game of `seed`, as zumbra-sim --input takes it. Raises
// std::runtime_error when every try of a stretch loses the last can.
std::vector<sim::InputEvent> LongGame(std::uint64_t seed, int ticks);

// The input as zumbra-sim --input lines.
std::string InputText(const std::vector<sim::InputEvent>& input);

}  // namespace zumbra::bench
