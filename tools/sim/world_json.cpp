/*
 * Maps the world and the check marks to and from JSON through one table of fields. An entry pairs
 * a key with its type, its range and a way to reach the storage, so WorldToJson and ApplyState
 * walk the same list and stay in step. On the way in, ParseState builds the document through
 * StateSax; ApplyState then looks up each key, checks and stores its value, and last checks the
 * world as a whole.
 */
#include "world_json.h"

#include <functional>
#include <span>
#include <vector>

#include "game/world_ranges.h"

namespace zumbra::sim {

namespace {

using game::World;

enum class Type { Int16, Int32, Bool };

// One key: where its value or table lives, and the values a state file may give it: those
// the rules can reach, as a replay's world is held to them.
struct Field {
  const char* name;
  Type type;
  std::int32_t min, max;
  // Gives a view of the world's own storage, so the same function serves reading and writing; a
  // scalar is a view of length 1. Empty for the flags and for Score, which are reached by other
  // means.
  std::function<std::span<std::int16_t>(World&)> int16s;
  bool World::*flag = nullptr;
  // Decides whether the JSON holds an array or a plain number.
  bool table = false;
};

// The range is looked up by the JSON key, so the name must be one that WorldFieldRange knows.
Field Scalar(const char* name, std::int16_t World::*m) {
  const game::ValueRange r = game::WorldFieldRange(name);
  return {name, Type::Int16, r.min, r.max,
          [m](World& w) { return std::span<std::int16_t>(&(w.*m), 1); }};
}
template <std::size_t N>
Field Table(const char* name, std::int16_t (World::*m)[N]) {
  const game::ValueRange r = game::WorldFieldRange(name);
  Field f{name, Type::Int16, r.min, r.max,
          [m](World& w) { return std::span<std::int16_t>(w.*m, N); }};
  f.table = true;
  return f;
}
Field Flag(const char* name, bool World::*m) {
  Field f{name, Type::Bool, 0, 1, nullptr};
  f.flag = m;
  return f;
}

// Built on the first call and kept. The order here is the order in which the keys are written out,
// and a world variable left out of the list is neither written nor accepted.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      {"Score", Type::Int32, INT32_MIN, INT32_MAX, nullptr},
      Scalar("CansLeft", &World::CansLeft),
      Scalar("CanX", &World::CanX),
      Scalar("CanY", &World::CanY),
      Scalar("CanDX", &World::CanDX),
      Scalar("KeyStep", &World::KeyStep),
      Flag("FireRequested", &World::FireRequested),
      Scalar("FireCooldown", &World::FireCooldown),
      Scalar("StingerCooldown", &World::StingerCooldown),
      Scalar("RespawnDelay", &World::RespawnDelay),
      Scalar("LastBee", &World::LastBee),
      Scalar("LastActiveBee", &World::LastActiveBee),
      Flag("GameRunning", &World::GameRunning),
      Flag("EnteringHighScore", &World::EnteringHighScore),
      Flag("SoundAvailable", &World::SoundAvailable),
      Table("BeeScoreTable", &World::BeeScoreTable),
      Table("BeeX", &World::BeeX),
      Table("BeeY", &World::BeeY),
      Table("BeeDX", &World::BeeDX),
      Table("BeeDY", &World::BeeDY),
      Table("BeeFrame", &World::BeeFrame),
      Table("BeeKind", &World::BeeKind),
      Table("SprayFrame", &World::SprayFrame),
      Table("SprayX", &World::SprayX),
      Table("SprayY", &World::SprayY),
      Table("SprayDY", &World::SprayDY),
      Table("SprayLife", &World::SprayLife),
      Table("StingerX", &World::StingerX),
      Table("StingerY", &World::StingerY),
      Table("StingerDY", &World::StingerDY),
      Table("StingerLife", &World::StingerLife),
      Table("PoofX", &World::PoofX),
      Table("PoofY", &World::PoofY),
      Table("PoofFrame", &World::PoofFrame),
      Scalar("CanFadeX", &World::CanFadeX),
      Scalar("CanFadeY", &World::CanFadeY),
      Scalar("CanFadeFrame", &World::CanFadeFrame),
  };
  return fields;
}

// Check marks live on the host, not in the world, so they get a list of their own.
struct CheckMark {
  const char* name;
  bool RecorderHost::*flag;
};
constexpr CheckMark kCheckMarks[] = {{"Sound", &RecorderHost::sound_checked},
                                     {"Music", &RecorderHost::music_checked},
                                     {"Pause", &RecorderHost::pause_checked}};

[[noreturn]] void Refuse(const std::string& key, const std::string& why) {
  throw StateError("state key \"" + key + "\": " + why);
}

// The document builder of the JSON library, except that an integer literal too large for 64
// bits keeps its digits instead of becoming an approximate floating-point number.
class StateSax {
 public:
  using json = nlohmann::json;
  // The false turns exceptions off: malformed text makes the parse return false, which ParseState
  // turns into a discarded value.
  explicit StateSax(json& result) : dom_(result, false) {}

  bool number_float(json::number_float_t value, const std::string& written) {
    // The parser falls back to a floating-point number when an integer overflows, but its text
    // then has no point or exponent. So 18446744073709551616, which is 2^64, is kept as digits,
    // while 1e3 goes on as a float and is later refused for not being an integer.
    if (written.find_first_of(".eE") == std::string::npos) {
      json::binary_t digits(std::vector<std::uint8_t>(written.begin(), written.end()));
      return dom_.binary(digits);
    }
    return dom_.number_float(value, written);
  }
  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool string(std::string& value) { return dom_.string(value); }
  bool binary(json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t size) { return dom_.start_object(size); }
  bool key(std::string& value) { return dom_.key(value); }
  bool end_object() { return dom_.end_object(); }
  bool start_array(std::size_t size) { return dom_.start_array(size); }
  bool end_array() { return dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& last, const Exception& error) {
    return dom_.parse_error(position, last, error);
  }

 private:
  nlohmann::detail::json_sax_dom_parser<json> dom_;
};

// JSON keeps integers from 2^63 on as unsigned; they are compared as such, never wrapped.
bool InRange(const nlohmann::json& v, const Field& f) {
  if (v.is_number_unsigned()) {
    // A negative maximum is ruled out first: cast to unsigned, -1 would become 2^64 - 1 and let
    // everything through.
    return f.max >= 0 && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(f.max);
  }
  const auto value = v.get<std::int64_t>();
  return value >= f.min && value <= f.max;
}

std::string RangeText(const Field& f) {
  return " is outside " + std::to_string(f.min) + ".." + std::to_string(f.max);
}

std::int32_t CheckedInteger(const std::string& key, const nlohmann::json& v, const Field& f) {
  // Digits kept by StateSax are handled first, because a binary value is not a number and would
  // otherwise get the vaguer message below.
  if (v.is_binary()) {
    Refuse(key, std::string(v.get_binary().begin(), v.get_binary().end()) + RangeText(f));
  }
  if (!v.is_number_integer()) {
    Refuse(key, v.is_number() ? "expected an integer, not " + v.dump() : "expected an integer");
  }
  if (!InRange(v, f)) Refuse(key, v.dump() + RangeText(f));
  // Loses nothing: the limits are 32-bit values and the number lies between them.
  return static_cast<std::int32_t>(v.get<std::int64_t>());
}

void ApplyField(const Field& f, const nlohmann::json& v, World& w) {
  const std::string key = f.name;
  if (f.type == Type::Bool) {
    if (!v.is_boolean()) Refuse(key, "expected true or false");
    w.*f.flag = v.get<bool>();
  } else if (f.type == Type::Int32) {
    // Score is the one Int32 entry in the table, so it is named directly.
    w.Score = CheckedInteger(key, v, f);
  } else if (!f.table) {
    f.int16s(w)[0] = static_cast<std::int16_t>(CheckedInteger(key, v, f));
  } else {
    const std::span<std::int16_t> table = f.int16s(w);
    if (!v.is_array()) Refuse(key, "expected an array of integers");
    if (v.size() > table.size()) {
      Refuse(key, "has " + std::to_string(v.size()) + " entries, the table only " +
                      std::to_string(table.size()));
    }
    // Entries past the end of a shorter array keep their values: three numbers set entries 0 to 2.
    // Each is stored as soon as it passes, so a bad fourth one leaves the first three changed.
    for (std::size_t i = 0; i < v.size(); ++i) {
      table[i] =
          static_cast<std::int16_t>(CheckedInteger(key + "[" + std::to_string(i) + "]", v[i], f));
    }
  }
}

}  // namespace

nlohmann::json ParseState(std::istream& in) {
  nlohmann::json result;
  StateSax sax(result);
  if (!nlohmann::json::sax_parse(in, &sax))
    return nlohmann::json(nlohmann::json::value_t::discarded);
  return result;
}

nlohmann::ordered_json WorldToJson(const World& world, const RecorderHost& host) {
  // The accessors take a World they may change, so a copy is read to respect the caller's const.
  World copy = world;
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const Field& f : Fields()) {
    if (f.type == Type::Bool) {
      out[f.name] = copy.*f.flag;
    } else if (f.type == Type::Int32) {
      out[f.name] = copy.Score;
    } else if (!f.table) {
      out[f.name] = f.int16s(copy)[0];
    } else {
      const std::span<std::int16_t> table = f.int16s(copy);
      out[f.name] = std::vector<std::int16_t>(table.begin(), table.end());
    }
  }
  for (const CheckMark& mark : kCheckMarks) out[mark.name] = host.*mark.flag;
  return out;
}

void ApplyState(const nlohmann::json& state, World& world, RecorderHost& host) {
  // A discarded value from ParseState is not an object either, so text that is not JSON ends here.
  if (!state.is_object()) throw StateError("the state file must hold one JSON object");
  for (const auto& [key, value] : state.items()) {
    bool known = false;
    for (const Field& f : Fields()) {
      if (key == f.name) {
        ApplyField(f, value, world);
        known = true;
      }
    }
    for (const CheckMark& mark : kCheckMarks) {
      if (key != mark.name) continue;
      if (!value.is_boolean()) Refuse(key, "expected true or false");
      host.*mark.flag = value.get<bool>();
      known = true;
    }
    if (!known) Refuse(key, "unknown key");
  }
  // What one key cannot show alone, such as LastActiveBee above LastBee.
  if (const auto fault = game::FindWorldFault(world)) Refuse(fault->where, fault->why);
}

}  // namespace zumbra::sim
