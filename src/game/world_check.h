#pragma once
// A check value of the world that is the same on every build and machine: FNV-1a 64 over the
// fields in the order of VisitWorldFields, tables in index order, each value little-endian at
// its own width (Score 4 bytes, the integers 2, a flag 1 byte, 0 or 1). Never raw memory, so
// padding and the compiler's layout do not matter.

#include <cstdint>

#include "game/world.h"

namespace zumbra::game {

std::uint64_t WorldCheck(const World& world);

}  // namespace zumbra::game
