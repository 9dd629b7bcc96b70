#pragma once
// The world and the window's check marks as a JSON object keyed by the world's own names,
// and the reverse: a state file that overwrites some of them, checked key by key.

#include <istream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "game/world.h"
#include "recorder_host.h"

namespace zumbra::sim {

// A state file that names an unknown key or holds a wrong type or value.
class StateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a state file's JSON; a discarded value when it is not JSON. An integer too large even
// for 64 bits is kept as the digits written (as a binary value, which JSON text never makes),
// so that its refusal can quote it.
nlohmann::json ParseState(std::istream& in);

// Every key, tables at full length, in the order the world declares them.
nlohmann::ordered_json WorldToJson(const game::World& world, const RecorderHost& host);

// Overwrites each named variable; an array sets its first entries. Raises StateError naming
// the key for an unknown key, a wrong type, a value the rules cannot reach or too long an
// array; the flags GameRunning, EnteringHighScore and SoundAvailable take either value.
void ApplyState(const nlohmann::json& state, game::World& world, RecorderHost& host);

}  // namespace zumbra::sim
