#pragma once
// The values the rules can leave in a world: a world from outside (a replay, a state file)
// is held to them before any tick runs, so that no table is read past its end and no timer
// or count starts where the rules could never put it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/world.h"

namespace zumbra::game {

struct ValueRange {
  std::int32_t min, max;
};

// The range of a field of VisitWorldFields by name, for every entry of a table alike. A field
// that counts, times or indexes nothing (positions, steps, the score) gets its full width.
ValueRange WorldFieldRange(std::string_view name);

// The first value outside what the rules can reach.
struct WorldFault {
  int field;          // its place in the order of VisitWorldFields, from 0
  std::string where;  // "CansLeft", or "BeeKind[3]" for a table entry
  std::string why;    // "6 is outside 0..5"
};

// The first fault in VisitWorldFields order, or none. LastActiveBee is also held to LastBee.
// GameRunning is a flag like any other here: a replay's reader asks for it on its own.
std::optional<WorldFault> FindWorldFault(const World& world);

}  // namespace zumbra::game
